// SPDX-License-Identifier: MIT
// What every conversion does around its records: opening, refusing, reporting.
#include "exports.h"
#include "rows.h"
#include "testfiles.h"
#include "unprivileged.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <iterator>
#include <random>
#include <thread>

namespace pelrec {
namespace {

using testing::kDidNotExit;
using testing::kExports;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

class EveryExport : public ::testing::TestWithParam<testing::Export> {
  protected:
    int run(const std::string& in, const std::string& out) {
        ::testing::internal::CaptureStdout();
        const int result = GetParam().call(in.c_str(), out.c_str());
        console_ = ::testing::internal::GetCapturedStdout();
        return result;
    }
    void expectFileErrorWithoutMessage(const std::string& in, const std::string& out) {
        EXPECT_EQ(run(in, out), 1);
        EXPECT_EQ(console_, "");
    }

    TempDir dir_;
    std::string console_;
};

TEST_P(EveryExport, ConvertsAValidInputWithoutAWord) {
    writeFile(dir_ / "in", GetParam().validInput);
    EXPECT_EQ(run(dir_ / "in", dir_ / "out"), 0);
    EXPECT_EQ(console_, "");
    EXPECT_EQ(readFile(dir_ / "out"), GetParam().validOutput);
}

TEST_P(EveryExport, EmptyNamesAreFileErrors) {
    writeFile(dir_ / "in", GetParam().validInput);
    expectFileErrorWithoutMessage("", dir_ / "out");
    expectFileErrorWithoutMessage(dir_ / "in", "");
    EXPECT_EQ(GetParam().call(nullptr, nullptr), 1);
}

TEST_P(EveryExport, ExistingOutputIsReplaced) {
    writeFile(dir_ / "in", GetParam().validInput);
    writeFile(dir_ / "out", std::string(5000000, 'x'));
    ASSERT_EQ(run(dir_ / "in", dir_ / "out"), 0);
    EXPECT_EQ(readFile(dir_ / "out"), GetParam().validOutput);
}

// A caller's thread may have a small stack: the library keeps its buffers on
// the heap, and its large frames touch every page on the way down, so that an
// overrun meets the guard page instead of the caller's memory.
TEST_P(EveryExport, ConvertsOnAThreadWithA64KiBStack) {
    writeFile(dir_ / "in", GetParam().validInput);
    ASSERT_EQ(run(dir_ / "in", dir_ / "expected"), 0);
    struct Call {
        const testing::Export* conversion;
        std::string in, out;
        int result = -1;
    } call{&GetParam(), dir_ / "in", dir_ / "out"};
    const auto onSmallStack = [&call] {
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, 64 * 1024);
        pthread_t thread;
        const auto body = [](void* c) -> void* {
            auto& self = *static_cast<Call*>(c);
            self.result = self.conversion->call(self.in.c_str(), self.out.c_str());
            return nullptr;
        };
        if (pthread_create(&thread, &attributes, body, &call) != 0) return 100;
        pthread_join(thread, nullptr);
        return call.result;
    };
    // A crash ends the child, not the tests.
    EXPECT_EQ(testing::inForkedChild(onSmallStack), 0) << kDidNotExit << " if it crashed";
    EXPECT_EQ(readFile(dir_ / "out"), readFile(dir_ / "expected"));
}

INSTANTIATE_TEST_SUITE_P(Conversions, EveryExport, ::testing::ValuesIn(kExports), testing::rowName);

} // namespace
} // namespace pelrec

namespace pelrec {
namespace {

// Damaged files: records cut short, stray bytes, garbled digits, long lines. Each
// conversion must end with one of its result codes (the sanitizer build watches
// the memory on the way).
std::string damaged(std::mt19937& random) {
    static const std::string kPieces[] = {
        ":020000021000EC\n",
        ":10000000000102030405060708090A0B0C0D0E0F\n",
        ":FF000000",
        "S2",
        "S107000001020304EE\r\n",
        "S3FF8000",
        "S9\n",
        ":00000001FF\n",
        "\r",
        "\n",
        "\x1A",
        ":OO",
        "SO",
        "\xFF\xFE",
        std::string(300, '7'),
        std::string("\0\0", 2),
        ":",
        "S",
    };
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kPieces) - 1), count(0, 40);
    std::string bytes;
    for (std::size_t n = count(random); n > 0; --n) bytes += kPieces[pick(random)];
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t n = count(random) / 4; n > 0 && !bytes.empty(); --n)
        bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random)] =
            static_cast<char>(byte(random));
    return bytes;
}

// Each writer of one output waits for the other's close: the file ends as one
// whole output, never a mix of the two. The second writer starts once the first
// has written its first block, so without the wait it would truncate the file
// under the first; with it, the second's output is the one that stays.
TEST(TwoWritersOfOneOutput, LeaveOneWholeOutput) {
    TempDir dir;
    // Of different lengths, so that a mix shows in the size as well.
    const std::string first = testing::patternBytes(0x100000);
    std::string second = first.substr(0, 0x10000);
    for (char& byte : second) byte = static_cast<char>(~byte);
    writeFile(dir / "first", first);
    writeFile(dir / "second", second);
    const auto convert = [](const std::string& in, const std::string& out) {
        return b2h(in.c_str(), out.c_str(), "1024k");
    };
    ASSERT_EQ(convert(dir / "second", dir / "second.hex"), 0);
    const std::string expected = readFile(dir / "second.hex");
    const std::string out = dir / "out";
    for (int run = 0; run < 30; ++run) {
        std::filesystem::remove(out);
        int results[2] = {-1, -1};
        std::atomic<bool> firstDone{false};
        std::thread one([&] {
            results[0] = convert(dir / "first", out);
            firstDone = true;
        });
        const auto written = [&out] {
            std::error_code missing;
            const auto size = std::filesystem::file_size(out, missing);
            return !missing && size > 0;
        };
        while (!firstDone && !written()) {
        }
        std::thread other([&] { results[1] = convert(dir / "second", out); });
        one.join();
        other.join();
        ASSERT_EQ(results[0], 0);
        ASSERT_EQ(results[1], 0);
        const std::string left = readFile(out);
        ASSERT_TRUE(left == expected)
            << "run " << run << ": " << left.size() << " bytes, not the second output";
    }
}

TEST(DamagedFiles, EndInAResultCodeForEveryConversion) {
    std::mt19937 random(20261215);
    for (int i = 0; i < 300; ++i) {
        const std::string input = damaged(random);
        for (const auto& e : kExports) {
            const int result = testing::runOn(input, e.call).result;
            EXPECT_TRUE(result == 0 || result == 5) << e.name << " gave " << result;
        }
    }
}

} // namespace
} // namespace pelrec
