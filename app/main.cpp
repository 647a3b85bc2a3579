// SPDX-License-Identifier: MIT
#include "Unit1.h"
#include "qtplatform.h"
#include "startup.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

namespace {

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// Qt's handler, which gets every message but the one fatal one while the
// application object is made, and all of them afterwards.
QtMessageHandler qtHandler = nullptr;

// How the display was asked for, for the message that it cannot be opened.
QByteArray displaySettings() {
    QByteArrayList settings;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const QByteArray value = qgetenv(name);
        settings << name + (value.isEmpty() ? QByteArray(" unset") : '=' + value);
    }
    return settings.join(", ");
}

// While the application object is made, the only fatal message Qt gives is that
// no platform plugin could open its display, after which it would abort. Say it
// plainly and end with status 1 instead; every other message goes on to Qt.
void startupMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) return qtHandler(type, context, message);
    std::fprintf(stderr, "pelgrin: cannot open the display (%s)\n", displaySettings().constData());
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

int main(int argc, char* argv[]) {
    const CommandLine command = readCommandLine(argumentsOf(argc, argv));
    if (command.action == CommandLine::Action::ShowText) {
        std::fputs(command.text.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (command.action == CommandLine::Action::Refuse) {
        std::fputs(command.text.toLocal8Bit().constData(), stderr);
        return kUsageError;
    }
    qtHandler = qInstallMessageHandler(startupMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(qtHandler);
    QtPlatform platform;
    setUpApplication(platform);
    TForm1 Form1(platform);
    if (command.file) Form1.takeInputFile(*command.file);
    Form1.show();
    return QApplication::exec();
}
