#include "startup.h"

#include "pelgrin_version.h"
#include "platform.h"

#include <QApplication>
#include <QFont>

void setUpApplication(Platform& platform) {
    QApplication::setApplicationName(QStringLiteral("pelgrin"));
    QApplication::setApplicationDisplayName(QStringLiteral("pelgrin Ver" PELGRIN_VERSION_SHORT));
    platform.HelpFile = QStringLiteral("pelgrin.hlp");
    // Same widths as the designed fonts, so captions fit their boxes as designed.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Times New Roman"),
                              QStringLiteral("Liberation Serif"));
    QFont::insertSubstitution(QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic"));
}
