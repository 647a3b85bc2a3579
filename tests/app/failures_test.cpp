// SPDX-License-Identifier: MIT
// Convert on inputs and outputs that cannot be converted: the window never
// crashes, ends in its one box, keeps the input and leaves the temporary file of
// a two-step road where the failure left it.
#include "pelrec.h"
#include "rows.h"
#include "unprivileged.h"
#include "window.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string kBinary = "\x01\x02\x03";
const std::string kIntelHex = ":0100000055AA\n";
const std::string kMotorola = "S104000055A6\n";

// What "pelgrin.tmp" holds afterwards.
enum class Temp {
    Absent,
    Empty,
    FirstStep, // what the road's first call wrote
    IsTheInput,
    AsPlanted, // what the case put there, which its checks look at
};

// What the settled output name leads to afterwards.
enum class Output { Absent, Empty, NotChecked };

using Step = std::function<void()>;

struct Failure {
    const char* name;
    const char* from;
    const char* to;
    const char* input;       // Edit1
    std::vector<Step> setUp; // makes what the case needs in the current directory
    const char* output;      // Edit2, typed with the extension it keeps
    Box box;                 // the one box shown
    Temp temp;
    Output left;
    bool unprivileged = false;    // rests on permissions, which root ignores
    std::vector<Step> check = {}; // what else must hold afterwards
};

using pelrec::testing::operator<<;

Step file(const char* name, const std::string& bytes) {
    return [=] { writeFile(name, bytes); };
}
Step unreadable(const char* name, const std::string& bytes) {
    return [=] {
        writeFile(name, bytes);
        ASSERT_EQ(::chmod(name, 0), 0);
    };
}
Step directory(const char* name) {
    return [=] { ASSERT_TRUE(QDir().mkdir(name)); };
}
Step readOnlyDirectory(const char* name) {
    return [=] {
        ASSERT_TRUE(QDir().mkdir(name));
        ASSERT_EQ(::chmod(name, 0555), 0);
    };
}
Step fifo(const char* name) {
    return [=] { ASSERT_EQ(::mkfifo(name, 0600), 0); };
}
Step symlink(const char* target, const char* name) {
    return [=] { ASSERT_EQ(::symlink(target, name), 0); };
}
Step hardLink(const char* existing, const char* name) {
    return [=] { ASSERT_EQ(::link(existing, name), 0); };
}

Step holds(const char* name, const std::string& bytes) {
    return [=] { EXPECT_EQ(readFile(name), bytes) << name; };
}
Step absent(const char* name) {
    return [=] { EXPECT_FALSE(fileExists(name)) << name; };
}
Step isASymlink(const char* name) {
    return [=] {
        struct stat info {};
        EXPECT_TRUE(::lstat(name, &info) == 0 && S_ISLNK(info.st_mode)) << name;
    };
}

// ROM size 16k throughout. The second row of a pair goes through the temporary file.
const Failure kFailures[] = {
    {"InputMissing",
     "Radiofhex",
     "Radiobin",
     "missing.hex",
     {},
     "out.bin",
     kError,
     Temp::Absent,
     Output::Absent},
    {"InputMissingViaTheTemporaryFile",
     "Radiofbin",
     "Radiomot",
     "missing.bin",
     {},
     "out.mot",
     kError,
     Temp::Absent,
     Output::Absent},
    {"InputIsADirectory",
     "Radiofmot",
     "Radiohex",
     "dir.mot",
     {directory("dir.mot")},
     "out.hex",
     kError,
     Temp::Absent,
     Output::Absent},
    {"InputIsADirectoryViaTheTemporaryFile",
     "Radiofmot",
     "Radiobin",
     "dir.mot",
     {directory("dir.mot")},
     "out.bin",
     kError,
     Temp::Absent,
     Output::Absent},
    {"InputIsAFifo",
     "Radiofhex",
     "Radiomot",
     "fifo.hex",
     {fifo("fifo.hex")},
     "out.mot",
     kError,
     Temp::Absent,
     Output::Absent},
    {"InputIsAFifoViaTheTemporaryFile",
     "Radiofbin",
     "Radiomot",
     "fifo.bin",
     {fifo("fifo.bin")},
     "out.mot",
     kError,
     Temp::Absent,
     Output::Absent},
    {"InputIsADevice",
     "Radiofbin",
     "Radiohex",
     "/dev/null",
     {},
     "out.hex",
     kError,
     Temp::Absent,
     Output::Absent},
    {"InputIsADeviceViaTheTemporaryFile",
     "Radiofmot",
     "Radiobin",
     "/dev/null",
     {},
     "out.bin",
     kError,
     Temp::Absent,
     Output::Absent},
    {"InputUnreadable",
     "Radiofhex",
     "Radiobin",
     "in.hex",
     {unreadable("in.hex", kIntelHex)},
     "out.bin",
     kError,
     Temp::Absent,
     Output::Absent,
     true},
    {"InputUnreadableViaTheTemporaryFile",
     "Radiofbin",
     "Radiomot",
     "in.bin",
     {unreadable("in.bin", kBinary)},
     "out.mot",
     kError,
     Temp::Absent,
     Output::Absent,
     true},
    // Intel HEX under the Motorola extension, so the settled name is the input's.
    {"OutputIsTheInput",
     "Radiofhex",
     "Radiomot",
     "same.mot",
     {file("same.mot", kIntelHex)},
     "same.mot",
     kError,
     Temp::Absent,
     Output::NotChecked},
    // Neither call of the road sees both names: the window itself refuses.
    {"OutputIsTheInputViaTheTemporaryFile",
     "Radiofbin",
     "Radiomot",
     "same.mot",
     {file("same.mot", kBinary)},
     "same.mot",
     kError,
     Temp::Absent,
     Output::NotChecked},
    {"InputIsTheTemporaryFile",
     "Radiofbin",
     "Radiomot",
     "pelgrin.tmp",
     {file("pelgrin.tmp", kBinary)},
     "out.mot",
     kError,
     Temp::IsTheInput,
     Output::Absent},
    // Not a failure: an empty input converts.
    {"EmptyInput",
     "Radiofbin",
     "Radiohex",
     "empty.bin",
     {file("empty.bin", "")},
     "out.hex",
     kConverted,
     Temp::Absent,
     Output::NotChecked},
    {"EmptyInputViaTheTemporaryFile",
     "Radiofmot",
     "Radiobin",
     "empty.mot",
     {file("empty.mot", "")},
     "out.bin",
     kConverted,
     Temp::Absent,
     Output::NotChecked},
    {"BinaryLargerThanTheRom",
     "Radiofbin",
     "Radiohex",
     "big.bin",
     {file("big.bin", std::string(16385, '\x55'))},
     "out.hex",
     kError,
     Temp::Absent,
     Output::Empty},
    // h2m is not called.
    {"BinaryLargerThanTheRomViaTheTemporaryFile",
     "Radiofbin",
     "Radiomot",
     "big.bin",
     {file("big.bin", std::string(16385, '\x55'))},
     "out.mot",
     kError,
     Temp::Empty,
     Output::Absent},
    {"OutputInAReadOnlyDirectory",
     "Radiofhex",
     "Radiomot",
     "in.hex",
     {file("in.hex", kIntelHex), readOnlyDirectory("readonly")},
     "readonly/out.mot",
     kError,
     Temp::Absent,
     Output::Absent,
     true},
    {"OutputInAReadOnlyDirectoryViaTheTemporaryFile",
     "Radiofbin",
     "Radiomot",
     "in.bin",
     {file("in.bin", kBinary), readOnlyDirectory("readonly")},
     "readonly/out.mot",
     kError,
     Temp::FirstStep,
     Output::Absent,
     true},
    {"OutputInAMissingDirectory",
     "Radiofhex",
     "Radiobin",
     "in.hex",
     {file("in.hex", kIntelHex)},
     "missing/out.bin",
     kError,
     Temp::Absent,
     Output::Absent},
    {"OutputInAMissingDirectoryViaTheTemporaryFile",
     "Radiofmot",
     "Radiobin",
     "in.mot",
     {file("in.mot", kMotorola)},
     "missing/out.bin",
     kError,
     Temp::FirstStep,
     Output::Absent},
    {"OutputNamingADirectory",
     "Radiofbin",
     "Radiohex",
     "in.bin",
     {file("in.bin", kBinary), directory("out.hex")},
     "out.hex",
     kError,
     Temp::Absent,
     Output::NotChecked},
    {"OutputNamingADirectoryViaTheTemporaryFile",
     "Radiofmot",
     "Radiobin",
     "in.mot",
     {file("in.mot", kMotorola), directory("out.bin")},
     "out.bin",
     kError,
     Temp::FirstStep,
     Output::NotChecked},
    // The end record is tested under segment 0x2000, beyond a 16k ROM; nothing
    // has been written by then.
    {"IntelHexBeyondTheRom",
     "Radiofhex",
     "Radiobin",
     "in.hex",
     {file("in.hex", ":020000022000DC\n:00000001FF\n")},
     "out.bin",
     kError,
     Temp::Absent,
     Output::Empty},
    {"MotorolaAboveOneMebibyte",
     "Radiofmot",
     "Radiohex",
     "in.mot",
     {file("in.mot", "S3068000123455D0\n")},
     "out.hex",
     kError,
     Temp::Absent,
     Output::NotChecked},
    // m2h reads addresses up to 1 MiB; h2b then refuses one beyond a 16k ROM.
    {"MotorolaBeyondTheRomViaTheTemporaryFile",
     "Radiofmot",
     "Radiobin",
     "in.mot",
     {file("in.mot", "S2080100000102030474\n")},
     "out.bin",
     kError,
     Temp::FirstStep,
     Output::Empty},
    // Planted by someone who may write to the directory: the window makes no
    // call through it.
    {"TemporaryFileIsASymlinkToAFileOfTheUsers",
     "Radiofbin",
     "Radiomot",
     "in.bin",
     {file("in.bin", kBinary), file("victim", "precious"), symlink("victim", "pelgrin.tmp")},
     "out.mot",
     kError,
     Temp::AsPlanted,
     Output::Absent,
     false,
     {holds("victim", "precious"), isASymlink("pelgrin.tmp")}},
    {"TemporaryFileIsADanglingSymlink",
     "Radiofmot",
     "Radiobin",
     "in.mot",
     {file("in.mot", kMotorola), symlink("planted", "pelgrin.tmp")},
     "out.bin",
     kError,
     Temp::AsPlanted,
     Output::Absent,
     false,
     {absent("planted"), isASymlink("pelgrin.tmp")}},
    {"TemporaryFileHasASecondLink",
     "Radiofbin",
     "Radiomot",
     "in.bin",
     {file("in.bin", kBinary), file("other", "another's"), hardLink("other", "pelgrin.tmp")},
     "out.mot",
     kError,
     Temp::AsPlanted,
     Output::Absent,
     false,
     {holds("other", "another's")}},
    {"TemporaryFileIsADirectory",
     "Radiofbin",
     "Radiomot",
     "in.bin",
     {file("in.bin", kBinary), directory("pelgrin.tmp")},
     "out.mot",
     kError,
     Temp::AsPlanted,
     Output::Absent},
    // Not a failure: one left by an earlier road that failed is the user's own.
    {"StaleTemporaryFileOfTheUsers",
     "Radiofbin",
     "Radiomot",
     "in.bin",
     {file("in.bin", kBinary), file("pelgrin.tmp", "stale")},
     "out.mot",
     kConverted,
     Temp::Absent,
     Output::NotChecked,
     false,
     {holds("out.mot", "S207000000010203F2\nS804000000FB\n")}},
};

// The road's first call run again on the input, into "reference.hex".
std::string firstStepOf(const Failure& failure) {
    if (QLatin1String(failure.from) == QLatin1String("Radiofbin"))
        b2h(failure.input, "reference.hex", "16k");
    else
        m2h(failure.input, "reference.hex");
    return readFile("reference.hex");
}

class Failing : public ::testing::TestWithParam<Failure> {
  protected:
    Window window;
};

TEST_P(Failing, EndsInItsBoxAndKeepsTheInput) {
    const Failure& failure = GetParam();
    ASSERT_EQ(::chmod(".", 0777), 0); // let "nobody" in
    for (const Step& step : failure.setUp) step();
    const bool inputIsAFile = QFileInfo(failure.input).isFile();
    const std::string input = inputIsAFile ? readFile(failure.input) : "";

    window.radio(failure.from).setChecked(true);
    window.radio(failure.to).setChecked(true);
    window.edit("Edit1").setText(failure.input);
    window.edit("Edit2").setText(failure.output);
    window.romSize().setEditText("16k");
    const auto convert = [this, &failure] {
        window.form.Button5Click();
        const bool asExpected = window.platform.boxes == std::vector<Box>{failure.box} &&
                                window.platform.dialogs.empty();
        return asExpected ? 0 : 1;
    };
    const int shown =
        failure.unprivileged ? pelrec::testing::withoutRootPrivileges(convert) : convert();
    ASSERT_NE(shown, pelrec::testing::kCannotDropRoot) << "could not become an ordinary user";
    ASSERT_NE(shown, pelrec::testing::kDidNotExit) << "the window crashed";
    EXPECT_EQ(shown, 0) << "not the one box expected; shown here (none when run as nobody): "
                        << ::testing::PrintToString(window.platform.boxes);

    EXPECT_EQ(QFileInfo(failure.input).isFile(), inputIsAFile);
    if (inputIsAFile) {
        EXPECT_EQ(readFile(failure.input), input);
    }
    switch (failure.temp) {
    case Temp::Absent:
        EXPECT_FALSE(fileExists("pelgrin.tmp"));
        break;
    case Temp::Empty:
        EXPECT_EQ(readFile("pelgrin.tmp"), "");
        break;
    case Temp::FirstStep:
        EXPECT_EQ(readFile("pelgrin.tmp"), firstStepOf(failure));
        break;
    case Temp::IsTheInput:
    case Temp::AsPlanted:
        break;
    }
    for (const Step& step : failure.check) step();
    if (failure.left == Output::Absent) {
        EXPECT_FALSE(fileExists(failure.output));
    } else if (failure.left == Output::Empty) {
        EXPECT_EQ(readFile(failure.output), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, Failing, ::testing::ValuesIn(kFailures), pelrec::testing::rowName);

} // namespace

namespace {

// Two windows whose current directory is one, both converting binary to
// S-records through its one temporary file.
class TwoWindowsInOneDirectory : public ::testing::Test {
  protected:
    static void choose(Window& window, const char* input, const char* output) {
        window.radio("Radiofbin").setChecked(true);
        window.radio("Radiomot").setChecked(true);
        window.edit("Edit1").setText(input);
        window.edit("Edit2").setText(output);
        window.romSize().setEditText("16k");
    }
    // Whether another window could take the directory's lock now.
    static bool lockIsFree() {
        const int fd = ::open(".", O_RDONLY | O_DIRECTORY);
        const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return free;
    }

    Window first;
    Window second{Window::Beside{}};
};

// The second converts while the first one's "Converted!" box is open: the lock
// is free then, and the first finds the temporary file deleted already, which
// is as good as deleting it.
TEST_F(TwoWindowsInOneDirectory, OneConvertsWhileTheOthersBoxIsOpen) {
    writeFile("a.bin", "\x01\x02\x03");
    writeFile("b.bin", "\x04\x05");
    choose(first, "a.bin", "a.mot");
    choose(second, "b.bin", "b.mot");
    bool freeWhileShown = false;
    first.platform.whileNextBoxIsShown = [&] {
        freeWhileShown = lockIsFree();
        second.form.Button5Click();
    };
    first.form.Button5Click();
    EXPECT_TRUE(freeWhileShown) << "the lock was held while a box was open";
    EXPECT_EQ(first.platform.boxes, std::vector<Box>{kConverted});
    EXPECT_EQ(second.platform.boxes, std::vector<Box>{kConverted});
    EXPECT_EQ(readFile("a.mot"), "S207000000010203F2\nS804000000FB\n");
    EXPECT_EQ(readFile("b.mot"), "S2060000000405F0\nS804000000FB\n");
    EXPECT_FALSE(fileExists("pelgrin.tmp"));
}

// A road waits while another process holds the directory: that process sees
// neither the temporary file nor the output appear until it lets go.
TEST_F(TwoWindowsInOneDirectory, ARoadWaitsForTheDirectorysLock) {
    writeFile("a.bin", "\x01\x02\x03");
    choose(first, "a.bin", "a.mot");
    int holding[2];
    ASSERT_EQ(::pipe(holding), 0);
    std::fflush(nullptr);
    const pid_t other = ::fork();
    if (other == 0) {
        const int fd = ::open(".", O_RDONLY | O_DIRECTORY);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(2);
        if (::write(holding[1], "x", 1) != 1) ::_exit(3);
        ::usleep(300 * 1000);
        ::_exit(fileExists("pelgrin.tmp") || fileExists("a.mot") ? 1 : 0);
    }
    ::close(holding[1]);
    char held = 0;
    ASSERT_EQ(::read(holding[0], &held, 1), 1);
    ::close(holding[0]);
    first.form.Button5Click();
    int status = -1;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the road ran while another held the lock";
    EXPECT_EQ(first.platform.boxes, std::vector<Box>{kConverted});
    EXPECT_EQ(readFile("a.mot"), "S207000000010203F2\nS804000000FB\n");
}

} // namespace
