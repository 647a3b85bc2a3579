// SPDX-License-Identifier: MIT
#include "pelgrin_version.h"
#include "rows.h"
#include "window.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace {

struct Arguments {
    const char* name;
    QStringList arguments; // after the program's name
    CommandLine::Action action;
    std::optional<QString> file;
    const char* textStart;
};

using pelrec::testing::operator<<;

using Action = CommandLine::Action;

const Arguments kArguments[] = {
    {"None", {}, Action::OpenWindow, std::nullopt, ""},
    {"File", {"/rom/data.hex"}, Action::OpenWindow, "/rom/data.hex", ""},
    {"DashedFileAfterDoubleDash", {"--", "-data.bin"}, Action::OpenWindow, "-data.bin", ""},
    {"Help", {"--help"}, Action::ShowText, std::nullopt, "Usage: pelgrin [options] [FILE]\n"},
    {"ShortHelp", {"-h"}, Action::ShowText, std::nullopt, "Usage: pelgrin [options] [FILE]\n"},
    {"Version", {"--version"}, Action::ShowText, std::nullopt, "pelgrin " PELGRIN_VERSION "\n"},
    {"ShortVersion", {"-v"}, Action::ShowText, std::nullopt, "pelgrin " PELGRIN_VERSION "\n"},
    {"UnknownOption",
     {"--bogus"},
     Action::Refuse,
     std::nullopt,
     "pelgrin: Unknown option 'bogus'.\n"},
    {"TwoFiles",
     {"a.hex", "b.hex"},
     Action::Refuse,
     std::nullopt,
     "pelgrin: Only one FILE can be given.\n"},
};

class ReadCommandLine : public ::testing::TestWithParam<Arguments> {};

TEST_P(ReadCommandLine, TellsWhatToDo) {
    const Arguments& a = GetParam();
    const CommandLine command = readCommandLine(QStringList{"pelgrin"} + a.arguments);
    EXPECT_EQ(command.action, a.action);
    EXPECT_EQ(command.file, a.file);
    EXPECT_EQ(command.text.toStdString().substr(0, std::strlen(a.textStart)), a.textStart);
}

INSTANTIATE_TEST_SUITE_P(Arguments, ReadCommandLine, ::testing::ValuesIn(kArguments),
                         pelrec::testing::rowName);

TEST(ReadCommandLine, HelpNamesTheArgumentAndTheExitStatuses) {
    const QString help = readCommandLine({"pelgrin", "--help"}).text;
    for (const char* part : {"FILE", "--help", "--version", "Exit status:", "  1  no display"})
        EXPECT_TRUE(help.contains(part)) << part;
    EXPECT_TRUE(help.endsWith('\n'));
}

// "pelgrin FILE" starts as a drop of FILE would leave the designed window.
TEST(StartWithFile, HasTheFileAsInputAndItsFromFormat) {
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
    const char* name;
    QStringList arguments;
    const char* display; // DISPLAY, unset when null
    const char* wayland; // WAYLAND_DISPLAY, unset when null
    int status;
    const char* out; // standard output, exactly; null: only its start is checked by help
    const char* errEnd;
};

// No X server listens on this display and no compositor on this socket.
const char kDeadDisplay[] = ":4711";
const char kDeadWayland[] = "pelgrin-no-compositor";

const ProgramRun kRuns[] = {
    {"HelpWithoutDisplay", {"--help"}, nullptr, nullptr, 0, nullptr, ""},
    {"HelpOnDeadDisplay", {"--help"}, kDeadDisplay, nullptr, 0, nullptr, ""},
    {"VersionWithoutDisplay",
     {"--version"},
     nullptr,
     nullptr,
     0,
     "pelgrin " PELGRIN_VERSION "\n",
     ""},
    {"VersionOnDeadWayland",
     {"--version"},
     nullptr,
     kDeadWayland,
     0,
     "pelgrin " PELGRIN_VERSION "\n",
     ""},
    {"DeadX11Display",
     {},
     kDeadDisplay,
     nullptr,
     1,
     "",
     "pelgrin: cannot open the display (DISPLAY=:4711, WAYLAND_DISPLAY unset, QT_QPA_PLATFORM "
     "unset)\n"},
    {"DeadWaylandSocket",
     {},
     nullptr,
     kDeadWayland,
     1,
     "",
     "pelgrin: cannot open the display (DISPLAY unset, WAYLAND_DISPLAY=pelgrin-no-compositor, "
     "QT_QPA_PLATFORM unset)\n"},
    {"NoDisplayAtAll",
     {"/rom/data.hex"},
     nullptr,
     nullptr,
     1,
     "",
     "pelgrin: cannot open the display (DISPLAY unset, WAYLAND_DISPLAY unset, QT_QPA_PLATFORM "
     "unset)\n"},
    {"UnknownOption",
     {"--bogus"},
     kDeadDisplay,
     nullptr,
     2,
     "",
     "Try 'pelgrin --help' for more.\n"},
};

class Program : public ::testing::TestWithParam<ProgramRun> {};

TEST_P(Program, EndsWithItsStatusAndSaysWhy) {
    const ProgramRun& r = GetParam();
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X4711")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        environment.remove(name);
    if (r.display) environment.insert("DISPLAY", r.display);
    if (r.wayland) environment.insert("WAYLAND_DISPLAY", r.wayland);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(PELGRIN_PROGRAM, r.arguments);
    ASSERT_TRUE(program.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), r.status) << err.toStdString();
    if (r.out) {
        EXPECT_EQ(out, r.out);
    } else {
        EXPECT_TRUE(out.startsWith("Usage: pelgrin [options] [FILE]\n")) << out.toStdString();
    }
    const std::string errors = err.toStdString();
    const std::size_t endLength = std::min(errors.size(), std::strlen(r.errEnd));
    EXPECT_EQ(errors.substr(errors.size() - endLength), r.errEnd) << errors;
    if (r.status == 0) {
        EXPECT_EQ(err, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, Program, ::testing::ValuesIn(kRuns), pelrec::testing::rowName);

} // namespace
