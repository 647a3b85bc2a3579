#include "startup.h"

#include "pelgrin_version.h"
#include "platform.h"

#include <QApplication>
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

} // namespace

void setUpApplication(Platform& platform) {
    QApplication::setApplicationName(QStringLiteral("pelgrin"));
    QApplication::setApplicationVersion(QStringLiteral(PELGRIN_VERSION));
    // Lets the desktop match the window with its entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.pelgrin.pelgrin"));
    QApplication::setWindowIcon(programIcon());
    QApplication::setApplicationDisplayName(QStringLiteral("pelgrin Ver" PELGRIN_VERSION_SHORT));
    platform.HelpFile = QStringLiteral("pelgrin.hlp");
    // Same widths as the designed fonts, so captions fit their boxes as designed.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"),
                              QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"));
}
