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
    "first '.' is bin, hex or mot.";
const char kExitStatus[] = "\nExit status:\n"
                           "  0  the window was closed, or --help or --version was given\n"
                           "  1  no display could be opened\n"
                           "  2  the command line was not understood\n";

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
    QString refusal;
    if (!parser.parse(arguments))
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
    QApplication::setApplicationName(QStringLiteral("pelgrin"));
    QApplication::setApplicationVersion(QStringLiteral(PELGRIN_VERSION));
    // Lets the desktop match the window with its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.pelgrin.pelgrin"));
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
