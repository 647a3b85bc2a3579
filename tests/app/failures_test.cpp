// SPDX-License-Identifier: MIT
// Convert on inputs and outputs that cannot be converted: the window never
// crashes, ends in its one box, keeps the input and leaves the temporary file of
// a conversion in two calls where the failure left it.
#include "pelrec.h"
#include "rows.h"
#include "unprivileged.h"
#include "window.h"

#include <QDir>
#include <QDirIterator>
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
// A good old output, 32 KiB of a pattern.
const std::string kPrecious = [] {
    std::string bytes(32768, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    return bytes;
}();

// What "pelgrin.tmp" holds afterwards.
enum class Temp {
    Absent,
    FirstStep, // what the conversion's first call wrote
    IsTheInput,
    AsPlanted, // what the case put there, which its checks look at
};

// What the settled output name leads to afterwards.
enum class Output {
    Absent,
    Holds,      // exactly the row's bytes
    IsTheInput, // the input, which the row's checks of the input cover
    Directory,  // the directory the row made
};

using Step = std::function<void()>;

struct Failure {
    const char* name;
    const char* from;
    const char* to;
    const char* input;            // Edit1
    std::vector<Step> setUp = {}; // makes what the case needs in the current directory
    const char* output;           // Edit2, typed with the extension it keeps
    Box box;                      // the one box shown
    Temp temp = Temp::Absent;
    Output left = Output::Absent;
    std::string holds = {};       // with Output::Holds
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

// What the library's replacements left anywhere below the current directory.
std::vector<std::string> temporaryFilesLeft() {
    std::vector<std::string> left;
    QDirIterator entries(QStringLiteral("."),
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (entries.fileName().startsWith(QLatin1String(".pelrec")))
            left.push_back(path.toStdString());
    }
    return left;
}

// ROM size 16k throughout. The second row of a pair goes through the temporary file.
// clang-format off
const Failure kFailures[] = {
    {.name = "InputMissing", .from = "Radiofhex", .to = "Radiobin", .input = "missing.hex", .output = "out.bin", .box = kError},
    {.name = "InputMissingViaTheTemporaryFile", .from = "Radiofbin", .to = "Radiomot", .input = "missing.bin", .output = "out.mot", .box = kError},
    {.name = "InputIsADirectory", .from = "Radiofmot", .to = "Radiohex", .input = "dir.mot", .setUp = {directory("dir.mot")}, .output = "out.hex", .box = kError},
    {.name = "InputIsADirectoryViaTheTemporaryFile", .from = "Radiofmot", .to = "Radiobin", .input = "dir.mot", .setUp = {directory("dir.mot")}, .output = "out.bin", .box = kError},
    {.name = "InputIsAFifo", .from = "Radiofhex", .to = "Radiomot", .input = "fifo.hex", .setUp = {fifo("fifo.hex")}, .output = "out.mot", .box = kError},
    {.name = "InputIsAFifoViaTheTemporaryFile", .from = "Radiofbin", .to = "Radiomot", .input = "fifo.bin", .setUp = {fifo("fifo.bin")}, .output = "out.mot", .box = kError},
    {.name = "InputIsADevice", .from = "Radiofbin", .to = "Radiohex", .input = "/dev/null", .output = "out.hex", .box = kError},
    {.name = "InputIsADeviceViaTheTemporaryFile", .from = "Radiofmot", .to = "Radiobin", .input = "/dev/null", .output = "out.bin", .box = kError},
    {.name = "InputUnreadable", .from = "Radiofhex", .to = "Radiobin", .input = "in.hex", .setUp = {unreadable("in.hex", kIntelHex)}, .output = "out.bin", .box = kError, .unprivileged = true},
    {.name = "InputUnreadableViaTheTemporaryFile", .from = "Radiofbin", .to = "Radiomot", .input = "in.bin", .setUp = {unreadable("in.bin", kBinary)}, .output = "out.mot", .box = kError, .unprivileged = true},
    // Intel HEX under the Motorola extension, so the settled name is the input's.
    {.name = "OutputIsTheInput", .from = "Radiofhex", .to = "Radiomot", .input = "same.mot", .setUp = {file("same.mot", kIntelHex)}, .output = "same.mot", .box = kError, .left = Output::IsTheInput},
    // Neither call of the conversion sees both names: the window itself refuses.
    {.name = "OutputIsTheInputViaTheTemporaryFile", .from = "Radiofbin", .to = "Radiomot", .input = "same.mot", .setUp = {file("same.mot", kBinary)}, .output = "same.mot", .box = kError, .left = Output::IsTheInput},
    {.name = "InputIsTheTemporaryFile", .from = "Radiofbin", .to = "Radiomot", .input = "pelgrin.tmp", .setUp = {file("pelgrin.tmp", kBinary)}, .output = "out.mot", .box = kError, .temp = Temp::IsTheInput},
    // Not a failure: an empty input converts, to an end record or an image of FF.
    {.name = "EmptyInput", .from = "Radiofbin", .to = "Radiohex", .input = "empty.bin", .setUp = {file("empty.bin", "")}, .output = "out.hex", .box = kConverted, .left = Output::Holds, .holds = ":020000020000FC\r\n:00000001FF\r\n"},
    {.name = "EmptyInputViaTheTemporaryFile", .from = "Radiofmot", .to = "Radiobin", .input = "empty.mot", .setUp = {file("empty.mot", "")}, .output = "out.bin", .box = kConverted, .left = Output::Holds, .holds = std::string(16384, '\xFF')},
    {.name = "BinaryLargerThanTheRom", .from = "Radiofbin", .to = "Radiohex", .input = "big.bin", .setUp = {file("big.bin", std::string(16385, '\x55'))}, .output = "out.hex", .box = kError},
    // h2m is not called.
    {.name = "BinaryLargerThanTheRomViaTheTemporaryFile", .from = "Radiofbin", .to = "Radiomot", .input = "big.bin", .setUp = {file("big.bin", std::string(16385, '\x55'))}, .output = "out.mot", .box = kError},
    {.name = "OutputInAReadOnlyDirectory", .from = "Radiofhex", .to = "Radiomot", .input = "in.hex", .setUp = {file("in.hex", kIntelHex), readOnlyDirectory("readonly")}, .output = "readonly/out.mot", .box = kError, .unprivileged = true},
    {.name = "OutputInAReadOnlyDirectoryViaTheTemporaryFile", .from = "Radiofbin", .to = "Radiomot", .input = "in.bin", .setUp = {file("in.bin", kBinary), readOnlyDirectory("readonly")}, .output = "readonly/out.mot", .box = kError, .temp = Temp::FirstStep, .unprivileged = true},
    {.name = "OutputInAMissingDirectory", .from = "Radiofhex", .to = "Radiobin", .input = "in.hex", .setUp = {file("in.hex", kIntelHex)}, .output = "missing/out.bin", .box = kError},
    {.name = "OutputInAMissingDirectoryViaTheTemporaryFile", .from = "Radiofmot", .to = "Radiobin", .input = "in.mot", .setUp = {file("in.mot", kMotorola)}, .output = "missing/out.bin", .box = kError, .temp = Temp::FirstStep},
    {.name = "OutputNamingADirectory", .from = "Radiofbin", .to = "Radiohex", .input = "in.bin", .setUp = {file("in.bin", kBinary), directory("out.hex")}, .output = "out.hex", .box = kError, .left = Output::Directory},
    {.name = "OutputNamingADirectoryViaTheTemporaryFile", .from = "Radiofmot", .to = "Radiobin", .input = "in.mot", .setUp = {file("in.mot", kMotorola), directory("out.bin")}, .output = "out.bin", .box = kError, .temp = Temp::FirstStep, .left = Output::Directory},
    // The end record is tested under segment 0x2000, beyond a 16k ROM. A failed
    // call makes no output.
    {.name = "IntelHexBeyondTheRom", .from = "Radiofhex", .to = "Radiobin", .input = "in.hex", .setUp = {file("in.hex", ":020000022000DC\n:00000001FF\n")}, .output = "out.bin", .box = kError},
    // m2h stops at the record's address; what it had written goes with its new file.
    {.name = "MotorolaAboveOneMebibyte", .from = "Radiofmot", .to = "Radiohex", .input = "in.mot", .setUp = {file("in.mot", "S3068000123455D0\n")}, .output = "out.hex", .box = kError},
    // m2h reads addresses up to 1 MiB; h2b then refuses one beyond a 16k ROM.
    {.name = "MotorolaBeyondTheRomViaTheTemporaryFile", .from = "Radiofmot", .to = "Radiobin", .input = "in.mot", .setUp = {file("in.mot", "S2080100000102030474\n")}, .output = "out.bin", .box = kError, .temp = Temp::FirstStep},
    // A failed conversion over a good old output leaves it byte for byte as it
    // was, its mode too, and nothing beside it: by each step of each two-call conversion.
    {.name = "FailedConversionKeepsTheOldOutput", .from = "Radiofhex", .to = "Radiobin", .input = "in.hex", .setUp = {file("in.hex", ":020000022000DC\n:00000001FF\n"), file("precious.bin", kPrecious)}, .output = "precious.bin", .box = kError, .left = Output::Holds, .holds = kPrecious},
    {.name = "FailedMotorolaKeepsTheOldOutput", .from = "Radiofmot", .to = "Radiohex", .input = "in.mot", .setUp = {file("in.mot", "S3068000123455D0\n"), file("precious.hex", kPrecious)}, .output = "precious.hex", .box = kError, .left = Output::Holds, .holds = kPrecious},
    {.name = "FailedSecondStepKeepsTheOldOutput", .from = "Radiofmot", .to = "Radiobin", .input = "in.mot", .setUp = {file("in.mot", "S2080100000102030474\n"), file("precious.bin", kPrecious)}, .output = "precious.bin", .box = kError, .temp = Temp::FirstStep, .left = Output::Holds, .holds = kPrecious},
    {.name = "FailedFirstStepKeepsTheOldOutput", .from = "Radiofbin", .to = "Radiomot", .input = "big.bin", .setUp = {file("big.bin", std::string(16385, '\x55')), file("precious.mot", kPrecious)}, .output = "precious.mot", .box = kError, .left = Output::Holds, .holds = kPrecious},
    // The temporary file is an output like any: a failed first step leaves one
    // from an earlier conversion as it was.
    {.name = "FailedFirstStepKeepsAStaleTemporaryFile", .from = "Radiofbin", .to = "Radiomot", .input = "big.bin", .setUp = {file("big.bin", std::string(16385, '\x55')), file("pelgrin.tmp", "stale")}, .output = "out.mot", .box = kError, .temp = Temp::AsPlanted, .check = {holds("pelgrin.tmp", "stale")}},
    // Planted by someone who may write to the directory: the window makes no
    // call through it.
    {.name = "TemporaryFileIsASymlinkToAFileOfTheUsers", .from = "Radiofbin", .to = "Radiomot", .input = "in.bin", .setUp = {file("in.bin", kBinary), file("victim", "precious"), symlink("victim", "pelgrin.tmp")}, .output = "out.mot", .box = kError, .temp = Temp::AsPlanted, .check = {holds("victim", "precious"), isASymlink("pelgrin.tmp")}},
    {.name = "TemporaryFileIsADanglingSymlink", .from = "Radiofmot", .to = "Radiobin", .input = "in.mot", .setUp = {file("in.mot", kMotorola), symlink("planted", "pelgrin.tmp")}, .output = "out.bin", .box = kError, .temp = Temp::AsPlanted, .check = {absent("planted"), isASymlink("pelgrin.tmp")}},
    {.name = "TemporaryFileHasASecondLink", .from = "Radiofbin", .to = "Radiomot", .input = "in.bin", .setUp = {file("in.bin", kBinary), file("other", "another's"), hardLink("other", "pelgrin.tmp")}, .output = "out.mot", .box = kError, .temp = Temp::AsPlanted, .check = {holds("other", "another's")}},
    {.name = "TemporaryFileIsADirectory", .from = "Radiofbin", .to = "Radiomot", .input = "in.bin", .setUp = {file("in.bin", kBinary), directory("pelgrin.tmp")}, .output = "out.mot", .box = kError, .temp = Temp::AsPlanted},
    // Not a failure: one left by an earlier two-call conversion that failed is the user's own.
    {.name = "StaleTemporaryFileOfTheUsers", .from = "Radiofbin", .to = "Radiomot", .input = "in.bin", .setUp = {file("in.bin", kBinary), file("pelgrin.tmp", "stale")}, .output = "out.mot", .box = kConverted, .left = Output::Holds, .holds = "S207000000010203F2\nS804000000FB\n"},
};
// clang-format on

// The conversion's first call run again on the input, into "reference.hex".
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

    window.choose(failure.from, failure.to, failure.input, failure.output);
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
    case Temp::FirstStep:
        EXPECT_EQ(readFile("pelgrin.tmp"), firstStepOf(failure));
        break;
    case Temp::IsTheInput:
    case Temp::AsPlanted:
        break;
    }
    for (const Step& step : failure.check) step();
    switch (failure.left) {
    case Output::Absent:
        EXPECT_FALSE(fileExists(failure.output));
        break;
    case Output::Holds:
        EXPECT_EQ(readFile(failure.output), failure.holds);
        break;
    case Output::IsTheInput:
        EXPECT_STREQ(failure.output, failure.input);
        break;
    case Output::Directory:
        EXPECT_TRUE(QFileInfo(failure.output).isDir());
        break;
    }
    EXPECT_EQ(temporaryFilesLeft(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Inputs, Failing, ::testing::ValuesIn(kFailures), pelrec::testing::rowName);

} // namespace

namespace {

// Two windows whose current directory is one, both converting binary to
// S-records through its one temporary file.
class TwoWindowsInOneDirectory : public ::testing::Test {
  protected:
    static void choose(Window& window, const char* input, const char* output) {
        window.choose("Radiofbin", "Radiomot", input, output);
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

// A two-call conversion waits while another process holds the directory: that process sees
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
        << "the conversion ran while another held the lock";
    EXPECT_EQ(first.platform.boxes, std::vector<Box>{kConverted});
    EXPECT_EQ(readFile("a.mot"), "S207000000010203F2\nS804000000FB\n");
}

} // namespace
