// SPDX-License-Identifier: MIT
// What the program sets up before its window is created.
#ifndef PELGRIN_STARTUP_H
#define PELGRIN_STARTUP_H

#include <QString>
#include <QStringList>
#include <optional>

class Platform;

// What the command line asks for. Read before any display is needed, so that
// --help and --version work without one.
struct CommandLine {
    enum class Action { OpenWindow, ShowText, Refuse };
    Action action = Action::OpenWindow;
    std::optional<QString> file; // the input to start with
    QString text;                // for ShowText on standard output, for Refuse on standard error
    QStringList qtArguments;     // Qt's own options with their values, for the application object
};

// Qt's standard options (-style NAME, -platform NAME, -reverse ...) are set
// aside for Qt, in their order; the program reads the rest.
CommandLine readCommandLine(const QStringList& arguments);

// The exit status of a command line the program refuses, as pelrec's.
constexpr int kUsageError = 64;

// Title, help file, icon, and the fonts the design names mapped to the
// metric-compatible ones installed here.
void setUpApplication(Platform& platform);

#endif
