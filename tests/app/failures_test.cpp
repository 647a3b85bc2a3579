// Convert on inputs and outputs that cannot be converted: the window never
// crashes, ends in its one box, keeps the input and leaves the temporary file of
// a two-step road where the failure left it.
#include "pelrec.h"
#include "unprivileged.h"
#include "window.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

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
    bool unprivileged = false; // rests on permissions, which root ignores
};

void PrintTo(const Failure& failure, std::ostream* os) {
    *os << failure.name;
}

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
        break;
    }
    if (failure.left == Output::Absent) {
        EXPECT_FALSE(fileExists(failure.output));
    } else if (failure.left == Output::Empty) {
        EXPECT_EQ(readFile(failure.output), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, Failing, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
