// SPDX-License-Identifier: MIT
#include "pelgrin_version.h"
#include "rows.h"
#include "window.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// One command line and what readCommandLine must make of it; the defaults stand for no file, no
// text to check and no arguments set aside for Qt.
struct Arguments {
    const char* name;
    QStringList arguments; // after the program's name
    CommandLine::Action action;
    std::optional<QString> file = std::nullopt;
    const char* textStart = "";
    QStringList qt = {}; // set aside for Qt
};

using pelrec::testing::operator<<;

using Action = CommandLine::Action;

// The first line of the help text, used as a prefix by the help rows.
const char kUsage[] = "Usage: pelgrin [options] [FILE]\n";
// Adjacent literal concatenation puts the build's version string between the program name and the
// newline.
const char kVersion[] = "pelgrin " PELGRIN_VERSION "\n";

// clang-format off
const Arguments kArguments[] = {
    {.name = "None", .arguments = {}, .action = Action::OpenWindow},
    {.name = "File", .arguments = {"/rom/data.hex"}, .action = Action::OpenWindow, .file = "/rom/data.hex"},
    {.name = "DashedFileAfterDoubleDash", .arguments = {"--", "-data.bin"}, .action = Action::OpenWindow, .file = "-data.bin"},
    {.name = "Help", .arguments = {"--help"}, .action = Action::ShowText, .textStart = kUsage},
    {.name = "ShortHelp", .arguments = {"-h"}, .action = Action::ShowText, .textStart = kUsage},
    {.name = "Version", .arguments = {"--version"}, .action = Action::ShowText, .textStart = kVersion},
    {.name = "ShortVersion", .arguments = {"-v"}, .action = Action::ShowText, .textStart = kVersion},
    {.name = "UnknownOption", .arguments = {"--bogus"}, .action = Action::Refuse, .textStart = "pelgrin: Unknown option 'bogus'.\n"},
    {.name = "TwoFiles", .arguments = {"a.hex", "b.hex"}, .action = Action::Refuse, .textStart = "pelgrin: Only one FILE can be given.\n"},
    {.name = "QtFlag", .arguments = {"-reverse"}, .action = Action::OpenWindow, .qt = {"-reverse"}},
    {.name = "QtOptionsWithValuesAndAFile", .arguments = {"-style", "fusion", "fw.hex", "-platform", "xcb"}, .action = Action::OpenWindow, .file = "fw.hex", .qt = {"-style", "fusion", "-platform", "xcb"}},
    {.name = "QtOptionWithTwoDashes", .arguments = {"--style", "fusion", "--reverse"}, .action = Action::OpenWindow, .qt = {"--style", "fusion", "--reverse"}},
    {.name = "QtOptionWithAttachedValue", .arguments = {"-style=fusion", "-qmljsdebugger=port:1234"}, .action = Action::OpenWindow, .qt = {"-style=fusion", "-qmljsdebugger=port:1234"}},
    {.name = "QtOptionsBesideOurs", .arguments = {"-reverse", "--version"}, .action = Action::ShowText, .textStart = kVersion, .qt = {"-reverse"}},
    {.name = "QtOptionLackingItsValue", .arguments = {"fw.hex", "-style"}, .action = Action::Refuse, .textStart = "pelgrin: Missing value after '-style'.\n", .qt = {"-style"}},
    {.name = "AttachedValueOfAnOptionThatTakesNone", .arguments = {"-platform=xcb"}, .action = Action::Refuse, .textStart = "pelgrin: Unknown options: p, l, a, t, f, o, r, m, =, x, c, b.\n"},
    {.name = "QtOptionNameAsTheFileAfterDoubleDash", .arguments = {"--", "-reverse"}, .action = Action::OpenWindow, .file = "-reverse"},
    {.name = "QtOptionsValueThatLooksLikeOurs", .arguments = {"-qwindowtitle", "--help"}, .action = Action::OpenWindow, .qt = {"-qwindowtitle", "--help"}},
};
// clang-format on

class ReadCommandLine : public ::testing::TestWithParam<Arguments> {};

// Only the first strlen(textStart) characters of the text are compared, so a row with the default
// empty textStart accepts any text, and the help rows check the usage line alone.
TEST_P(ReadCommandLine, TellsWhatToDo) {
    const Arguments& a = GetParam();
    // The program name is prepended because readCommandLine takes the whole argument list, program
    // name first.
    const CommandLine command = readCommandLine(QStringList{"pelgrin"} + a.arguments);
    EXPECT_EQ(command.action, a.action);
    EXPECT_EQ(command.file, a.file);
    EXPECT_EQ(command.text.toStdString().substr(0, std::strlen(a.textStart)), a.textStart);
    EXPECT_EQ(command.qtArguments, a.qt);
}

INSTANTIATE_TEST_SUITE_P(Arguments, ReadCommandLine, ::testing::ValuesIn(kArguments),
                         pelrec::testing::rowName);

TEST(ReadCommandLine, HelpTellsTheArgumentsTheOptionsAndTheExitStatuses) {
    // The full help text is compared exactly here, once, so the table rows and the program runs
    // only need its first line or a comparison with this same call.
    EXPECT_EQ(readCommandLine({"pelgrin", "--help"}).text,
              "Usage: pelgrin [options] [FILE]\n"
              "Converts ROM images between raw binary, Intel HEX and Motorola S-records.\n"
              "Opens the converter window; given FILE, the window starts with FILE as its\n"
              "input, and with its \"from\" format when the rest of FILE's name after its\n"
              "first '.' is bin, hex or mot.\n"
              "Qt's standard options, such as -style NAME, -platform NAME and -reverse, go\n"
              "to Qt.\n"
              "\n"
              "Options:\n"
              "  -h, --help     Shows this help and exits.\n"
              "  -v, --version  Shows the version and exits.\n"
              "\n"
              "Arguments:\n"
              "  FILE           The input file to start with.\n"
              "\n"
              "Exit status:\n"
              "  0   the window was closed, or --help or --version was given\n"
              "  1   no display could be opened\n"
              "  64  the command line was not understood\n");
}

// "pelgrin FILE" starts as a drop of FILE would leave the designed window.
TEST(StartWithFile, HasTheFileAsInputAndItsFromFormat) {
    // A .hex input checks both Radiofhex and the "to" button Radiohex, leaves Edit2 empty and
    // shows a ROM size of 256k.
    Window window;
    const CommandLine command = readCommandLine({"pelgrin", "/rom/data.hex"});
    ASSERT_TRUE(command.file);
    window.form.takeInputFile(*command.file);
    EXPECT_EQ(window.edit("Edit1").text(), "/rom/data.hex");
    EXPECT_TRUE(window.radio("Radiofhex").isChecked());
    EXPECT_FALSE(window.radio("Radiofbin").isChecked());
    EXPECT_TRUE(window.radio("Radiohex").isChecked());
    EXPECT_EQ(window.edit("Edit2").text(), "");
    EXPECT_EQ(window.romSize().currentText(), "256k");
}

// The built program, run as a user would run it.
struct ProgramRun {
    // Test name used by rowName.
    const char* name;
    QStringList arguments;
    const char* display = nullptr; // DISPLAY, unset when null
    const char* wayland = nullptr; // WAYLAND_DISPLAY, unset when null
    // Expected exit code: 0 for help or version, 1 when no display opens, 64 for a command line
    // that is not understood.
    int status;
    const char* out = ""; // standard output, exactly; null: the help, checked by its own test
    const char* err = ""; // standard error, exactly
};

// No X server listens on this display and no compositor on this socket.
const char kDeadDisplay[] = ":4711";
// A Wayland socket name that no compositor is expected to serve, paired with kDeadDisplay for the
// X11 side.
const char kDeadWayland[] = "pelgrin-no-compositor";

// clang-format off
const ProgramRun kRuns[] = {
    {.name = "HelpWithoutDisplay", .arguments = {"--help"}, .status = 0, .out = nullptr},
    {.name = "HelpOnDeadDisplay", .arguments = {"--help"}, .display = kDeadDisplay, .status = 0, .out = nullptr},
    {.name = "VersionWithoutDisplay", .arguments = {"--version"}, .status = 0, .out = kVersion},
    {.name = "VersionOnDeadWayland", .arguments = {"--version"}, .wayland = kDeadWayland, .status = 0, .out = kVersion},
    {.name = "DeadX11Display", .arguments = {}, .display = kDeadDisplay, .status = 1, .err = "pelgrin: cannot open the display (DISPLAY=:4711, WAYLAND_DISPLAY unset, QT_QPA_PLATFORM unset)\n"},
    {.name = "DeadWaylandSocket", .arguments = {}, .wayland = kDeadWayland, .status = 1, .err = "pelgrin: cannot open the display (DISPLAY unset, WAYLAND_DISPLAY=pelgrin-no-compositor, QT_QPA_PLATFORM unset)\n"},
    {.name = "NoDisplayAtAll", .arguments = {"/rom/data.hex"}, .status = 1, .err = "pelgrin: cannot open the display (DISPLAY unset, WAYLAND_DISPLAY unset, QT_QPA_PLATFORM unset)\n"},
    {.name = "QtOptionsWithoutDisplay", .arguments = {"-reverse", "-style", "fusion", "fw.hex"}, .status = 1, .err = "pelgrin: cannot open the display (DISPLAY unset, WAYLAND_DISPLAY unset, QT_QPA_PLATFORM unset)\n"},
    {.name = "PlatformOptionOnDeadDisplay", .arguments = {"-platform", "xcb"}, .display = kDeadDisplay, .status = 1, .err = "pelgrin: cannot open the display (DISPLAY=:4711, WAYLAND_DISPLAY unset, QT_QPA_PLATFORM unset, -platform xcb)\n"},
    {.name = "UnknownOption", .arguments = {"--bogus"}, .display = kDeadDisplay, .status = 64, .err = "pelgrin: Unknown option 'bogus'.\nTry 'pelgrin --help' for more.\n"},
    {.name = "QtOptionLackingItsValue", .arguments = {"-platform"}, .status = 64, .err = "pelgrin: Missing value after '-platform'.\nTry 'pelgrin --help' for more.\n"},
};
// clang-format on

// The environment of a run: no display but the one asked for.
QProcessEnvironment environmentWith(const char* display, const char* wayland) {
    // Starting from the system environment keeps variables such as PATH; only the variables that
    // choose a display or platform are replaced.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // XDG_SESSION_TYPE is removed along with the display variables, so the host's desktop session
    // cannot reach the program under test.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        environment.remove(name);
    // A null argument leaves the variable unset, which the expected messages report as "unset".
    if (display) environment.insert("DISPLAY", display);
    if (wayland) environment.insert("WAYLAND_DISPLAY", wayland);
    return environment;
}

class Program : public ::testing::TestWithParam<ProgramRun> {};

TEST_P(Program, EndsWithItsStatusAndSaysWhy) {
    const ProgramRun& r = GetParam();
    // An X socket for display :4711 would let the dead-display rows connect, so the test refuses
    // to run when one exists.
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X4711")));
    QProcess program;
    program.setProcessEnvironment(environmentWith(r.display, r.wayland));
    // PELGRIN_PROGRAM names the built program, which runs with the stripped environment set above.
    program.start(PELGRIN_PROGRAM, r.arguments);
    // A program that opened a window would never finish; the 30-second limit turns that into a
    // failure rather than a hang.
    ASSERT_TRUE(program.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    // NormalExit keeps a crash from passing as an exit with the expected code.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    // Standard error is printed with a wrong status to show why the program stopped.
    EXPECT_EQ(program.exitCode(), r.status) << err.toStdString();
    if (r.out) {
        EXPECT_EQ(out, r.out);
    } else {
        // A null out compares with the help text produced in-process, so the program is checked to
        // print that same text.
        EXPECT_EQ(out, readCommandLine({"pelgrin", "--help"}).text);
    }
    EXPECT_EQ(err, r.err);
}

INSTANTIATE_TEST_SUITE_P(Runs, Program, ::testing::ValuesIn(kRuns), pelrec::testing::rowName);

// A style Qt does not have: Qt itself says so, once the window runs on a
// platform that needs no display; so the option reached Qt, and Qt's own
// messages of the start still show.
TEST(Program, HandsQtItsStandardOptions) {
    // A fresh runtime directory, removed when the test ends, gives Qt the XDG_RUNTIME_DIR it
    // expects without touching the user's own.
    const QTemporaryDir runtime; // the user's own, as Qt wants it
    QProcessEnvironment environment = environmentWith(nullptr, nullptr);
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    // Makes waitForReadyRead below wait for standard error, where Qt writes its style message.
    program.setReadChannel(QProcess::StandardError);
    program.start(PELGRIN_PROGRAM, {"-platform", "offscreen", "-style", "nonesuch", "-reverse"});
    ASSERT_TRUE(program.waitForStarted(30000));
    QString err;
    // Reads until the "Available styles" line appears or 30 seconds pass with no new output; that
    // line shows QApplication received the -style option.
    while (!err.contains("\n\tAvailable styles:") && program.waitForReadyRead(30000))
        err += QString::fromLocal8Bit(program.readAllStandardError());
    // A program that had exited over the unknown style would no longer be running here.
    EXPECT_EQ(program.state(), QProcess::Running) << "the window did not stay open";
    // Nothing closes the offscreen window, so the program is killed, and waitForFinished collects
    // it before the test ends.
    program.kill();
    program.waitForFinished(30000);
    // Only the start is checked, since the list of available styles that follows differs between
    // installations.
    EXPECT_TRUE(err.startsWith("QApplication: invalid style override 'nonesuch' passed, "
                               "ignoring it.\n\tAvailable styles:"))
        << err.toStdString();
}

} // namespace
