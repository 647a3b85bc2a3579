// SPDX-License-Identifier: MIT
// The system's side of the file calls, as the conversions rely on it on every
// system: which names are one file, what a file is, every byte as written.
#include "exports.h"
#include "platform/system.h"
#include "rows.h"
#include "testfiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

namespace pelrec {
namespace {

namespace fs = std::filesystem;
using testing::kExports;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Two names in a fresh directory, after make ran there, and whether they are
// one file.
struct NamesCase {
    const char* name;
    std::function<void(const TempDir&)> make;
    const char* second; // the first is "a"
    bool same;
};

const NamesCase kNames[] = {
    {.name = "HardLink",
     .make =
         [](const TempDir& dir) {
             writeFile(dir / "a", "x");
             fs::create_hard_link(dir / "a", dir / "b");
         },
     .second = "b",
     .same = true},
    {.name = "ThroughAFolderAndBack",
     .make =
         [](const TempDir& dir) {
             writeFile(dir / "a", "x");
             fs::create_directory(dir / "sub");
         },
     .second = "sub/../a",
     .same = true},
    {.name = "CopyOfTheSameBytes",
     .make =
         [](const TempDir& dir) {
             writeFile(dir / "a", "x");
             writeFile(dir / "b", "x");
         },
     .second = "b",
     .same = false},
    {.name = "EmptyFiles",
     .make =
         [](const TempDir& dir) {
             writeFile(dir / "a", "");
             writeFile(dir / "b", "");
         },
     .second = "b",
     .same = false},
    {.name = "SecondMissing",
     .make = [](const TempDir& dir) { writeFile(dir / "a", "x"); },
     .second = "b",
     .same = false},
};

class Names : public ::testing::TestWithParam<NamesCase> {};

// Windows' C runtime numbers no file (st_ino 0): the identity must come from
// the volume and the file's index there, or every two files would be one.
TEST_P(Names, AreOneFileOnlyWhenTheyLeadToOne) {
    TempDir dir;
    GetParam().make(dir);
    EXPECT_EQ(sameFile((dir / "a").c_str(), (dir / GetParam().second).c_str()), GetParam().same);
    const auto a = statusOf((dir / "a").c_str());
    ASSERT_TRUE(a);
    EXPECT_TRUE(sameFile((dir / "a").c_str(), (dir / "a").c_str()));
    // An open file is the file its name leads to.
    const FileDescriptor open = openForReading((dir / "a").c_str());
    const auto opened = statusOf(open);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->id, a->id);
}

INSTANTIATE_TEST_SUITE_P(Files, Names, ::testing::ValuesIn(kNames), testing::rowName);

// Every conversion refuses an output that is its input under another name, and
// leaves the input as it was.
class OutputIsTheInput : public ::testing::TestWithParam<testing::Export> {};

TEST_P(OutputIsTheInput, UnderAnotherNameIsAFileError) {
    TempDir dir;
    writeFile(dir / "in", GetParam().validInput);
    fs::create_hard_link(dir / "in", dir / "out");
    EXPECT_EQ(GetParam().call((dir / "in").c_str(), (dir / "out").c_str()), 1);
    EXPECT_EQ(readFile(dir / "in"), GetParam().validInput);
}

INSTANTIATE_TEST_SUITE_P(Conversions, OutputIsTheInput, ::testing::ValuesIn(kExports),
                         testing::rowName);

TEST(StatusOf, TellsAFileFromAFolderAndAMissingName) {
    TempDir dir;
    writeFile(dir / "file", "12345");
    const auto file = statusOf((dir / "file").c_str());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->kind, FileKind::Regular);
    EXPECT_EQ(file->size, 5u);

    const auto folder = statusOf(dir.path().string().c_str());
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->kind, FileKind::Directory);
    EXPECT_NE(folder->id, file->id);

    errno = 0;
    EXPECT_FALSE(statusOf((dir / "missing").c_str()));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(openForReading((dir / "missing").c_str()).valid());
    EXPECT_EQ(errno, ENOENT);
}

// No text mode anywhere: CR, LF and Ctrl-Z are bytes like any other, both ways.
TEST(Files, HoldEveryByteAsWritten) {
    TempDir dir;
    std::string bytes = "a\r\nb\n\r\r\n\x1A" + std::string("\0\xFF", 2) + "c\n";
    for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
    {
        const FileDescriptor out = openForWriting((dir / "f").c_str());
        ASSERT_TRUE(out.valid());
        ASSERT_TRUE(writeAll(out, bytes.data(), bytes.size()));
    }
    EXPECT_EQ(readFile(dir / "f"), bytes);
    const FileDescriptor in = openForReading((dir / "f").c_str());
    std::string got(bytes.size() + 1, '\0');
    ASSERT_EQ(readSome(in, got.data(), got.size()), static_cast<std::ptrdiff_t>(bytes.size()));
    got.resize(bytes.size());
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(readSome(in, got.data(), got.size()), 0);
}

// Opening for writing keeps what the file holds; only emptying it takes it away.
TEST(Files, OpenForWritingKeepsTheBytesUntilEmptied) {
    TempDir dir;
    writeFile(dir / "f", "old bytes");
    FileDescriptor out = openForWriting((dir / "f").c_str());
    ASSERT_TRUE(out.valid());
    EXPECT_EQ(readFile(dir / "f"), "old bytes");
    ASSERT_TRUE(truncateFile(out));
    ASSERT_TRUE(writeAll(out, "new", 3));
    ASSERT_TRUE(out.close());
    EXPECT_EQ(readFile(dir / "f"), "new");
}

TEST(Files, RewindReadsFromTheStartAgain) {
    TempDir dir;
    writeFile(dir / "f", "abc");
    const FileDescriptor in = openForReading((dir / "f").c_str());
    char got[4] = {};
    ASSERT_EQ(readSome(in, got, 3), 3);
    ASSERT_TRUE(rewind(in));
    ASSERT_EQ(readSome(in, got, 3), 3);
    EXPECT_EQ(std::string(got), "abc");
}

} // namespace
} // namespace pelrec
