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
};

CommandLine readCommandLine(const QStringList& arguments);

// The exit status of a command line the program refuses.
constexpr int kUsageError = 2;

// Title, help file, icon, and the fonts the design names mapped to the
// metric-compatible ones installed here.
void setUpApplication(Platform& platform);

#endif
