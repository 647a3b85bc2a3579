// SPDX-License-Identifier: MIT
#include "startup.h"

#include "pelgrin_version.h"
#include "platform.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDirIterator>
#include <QFont>
#include <QIcon>

namespace {

// Every size drawn from the SVG at build time, embedded so the build tree shows it too.
QIcon programIcon() {
    QIcon icon;
    QDirIterator sizes(QStringLiteral(":/icons"), {QStringLiteral("org.pelgrin.pelgrin.png")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (sizes.hasNext()) icon.addFile(sizes.next());
    return icon;
}

const char kDescription[] =
    "Converts ROM images between raw binary, Intel HEX and Motorola S-records.\n"
    "Opens the converter window; given FILE, the window starts with FILE as its\n"
    "input, and with its \"from\" format when the rest of FILE's name after its\n"
    "first '.' is bin, hex or mot.\n"
    "Qt's standard options, such as -style NAME, -platform NAME and -reverse, go\n"
    "to Qt.";
const char kExitStatus[] = "\nExit status:\n"
                           "  0   the window was closed, or --help or --version was given\n"
                           "  1   no display could be opened\n"
                           "  64  the command line was not understood\n";

// How a Qt option takes its value: none, as the next argument, or after '='.
enum class QtValue { None, Next, NextOrAttached, Attached };

struct QtOption {
    const char* name; // with one dash; Qt takes two as well
    QtValue value;
};

// The options QGuiApplication and QApplication read from the command line.
const QtOption kQtOptions[] = {
    {"-platform", QtValue::Next},          {"-platformpluginpath", QtValue::Next},
    {"-platformtheme", QtValue::Next},     {"-plugin", QtValue::Next},
    {"-qwindowgeometry", QtValue::Next},   {"-qwindowicon", QtValue::Next},
    {"-qwindowtitle", QtValue::Next},      {"-session", QtValue::Next},
    {"-display", QtValue::Next},           {"-geometry", QtValue::Next},
    {"-style", QtValue::NextOrAttached},   {"-stylesheet", QtValue::NextOrAttached},
    {"-reverse", QtValue::None},           {"-widgetcount", QtValue::None},
    {"-qmljsdebugger", QtValue::Attached},
};

// The Qt option an argument is, if any: "-style", "--style" and "-style=fusion"
// are all -style.
const QtOption* qtOption(const QString& argument, bool& attached) {
    QString name = argument.startsWith(QLatin1String("--")) ? argument.mid(1) : argument;
    const qsizetype equals = name.indexOf('=');
    attached = equals >= 0;
    if (attached) name.truncate(equals);
    for (const QtOption& option : kQtOptions) {
        if (name != QLatin1String(option.name)) continue;
        const bool fits =
            attached ? option.value == QtValue::NextOrAttached || option.value == QtValue::Attached
                     : option.value != QtValue::Attached;
        return fits ? &option : nullptr;
    }
    return nullptr;
}

// Moves Qt's options and their values from `ours` into `qt`, up to a "--".
// Returns the Qt option that lacks its value, if one does.
QString setAsideQtOptions(QStringList& ours, QStringList& qt) {
    QStringList rest;
    for (qsizetype i = 0; i < ours.size(); ++i) {
        const QString& argument = ours[i];
        bool attached = false;
        const QtOption* option = i > 0 ? qtOption(argument, attached) : nullptr;
        if (argument == QLatin1String("--")) {
            rest << ours.mid(i);
            break;
        }
        if (!option) {
            rest << argument;
            continue;
        }
        qt << argument;
        if (attached || option->value == QtValue::None) continue;
        if (i + 1 == ours.size()) return argument;
        qt << ours[++i];
    }
    ours = rest;
    return {};
}

} // namespace

CommandLine readCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and exits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version and exits."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The input file to start with."),
                                 QStringLiteral("[FILE]"));

    CommandLine command;
    QStringList ours = arguments;
    QString refusal;
    if (const QString lacking = setAsideQtOptions(ours, command.qtArguments); !lacking.isEmpty())
        refusal = QStringLiteral("Missing value after '%1'.").arg(lacking);
    else if (!parser.parse(ours))
        refusal = parser.errorText();
    else if (parser.positionalArguments().size() > 1)
        refusal = QStringLiteral("Only one FILE can be given.");
    if (!refusal.isEmpty()) {
        command.action = CommandLine::Action::Refuse;
        command.text = QStringLiteral("pelgrin: %1\nTry 'pelgrin --help' for more.\n").arg(refusal);
    } else if (parser.isSet(help)) {
        command.action = CommandLine::Action::ShowText;
        // The parser names the program by how it was called, or not at all before
        // the application object exists: the usage line says "pelgrin".
        command.text = QStringLiteral("Usage: pelgrin [options] [FILE]\n") +
                       parser.helpText().section('\n', 1) + QString::fromLatin1(kExitStatus);
    } else if (parser.isSet(version)) {
        command.action = CommandLine::Action::ShowText;
        command.text = QStringLiteral("pelgrin " PELGRIN_VERSION "\n");
    } else if (!parser.positionalArguments().isEmpty()) {
        command.file = parser.positionalArguments().constFirst();
    }
    return command;
}

void setUpApplication(Platform& platform) {
    // Lets the desktop match the window with its entry and icon: Wayland by the
    // entry's name, X11 by the window's class, which Qt takes from the
    // application's name (the entry's StartupWMClass says the same).
    const QString desktopId = QStringLiteral("org.pelgrin.pelgrin");
    QApplication::setApplicationName(desktopId);
    QApplication::setApplicationVersion(QStringLiteral(PELGRIN_VERSION));
    QGuiApplication::setDesktopFileName(desktopId);
    QApplication::setWindowIcon(programIcon());
    // Only the application's title, not a display name: Qt would append that to
    // every other window's caption.
    platform.Title = QStringLiteral(PELGRIN_TITLE);
    platform.HelpFile = QStringLiteral("pelgrin.hlp");
    // Same widths as the designed fonts, so captions fit their boxes as designed.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"),
                              QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"));
}
