// SPDX-License-Identifier: MIT
#include "Unit1.h"
#include "qtplatform.h"
#include "startup.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The program's name and Qt's own options, as the application object takes them:
// it may take them out of the array, so the array is its alone.
class QtArguments {
  public:
    QtArguments(const char* program, const QStringList& options) {
        bytes_.emplace_back(program);
        for (const QString& option : options) bytes_.push_back(option.toLocal8Bit());
        for (QByteArray& argument : bytes_) pointers_.push_back(argument.data());
        pointers_.push_back(nullptr);
        count_ = static_cast<int>(bytes_.size());
    }
    int& count() { return count_; }
    char** values() { return pointers_.data(); }

  private:
    std::vector<QByteArray> bytes_;
    std::vector<char*> pointers_;
    int count_ = 0;
};

// Qt's handler, which gets the messages of the application object's making once
// the object is made, and all of them afterwards.
QtMessageHandler qtHandler = nullptr;

// A message given while the application object is made, kept until it is.
struct HeldMessage {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};
std::vector<HeldMessage> heldMessages;

// How the display was asked for, for the message that it cannot be opened.
QByteArray platformOption;
QByteArray displaySettings() {
    QByteArrayList settings;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const QByteArray value = qgetenv(name);
        settings << name + (value.isEmpty() ? QByteArray(" unset") : '=' + value);
    }
    if (!platformOption.isEmpty()) settings << "-platform " + platformOption;
    return settings.join(", ");
}

// While the application object is made, the only fatal message Qt gives is that
// no platform plugin could open its display, after which it would abort. Say
// only that, plainly, and end with status 1 instead: the plugins' warnings
// before it say the same in Qt's words. Every other message is held for Qt.
void startupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        heldMessages.push_back(
            {type, context.file, context.line, context.function, context.category, text});
        return;
    }
    std::fprintf(stderr, "pelgrin: cannot open the display (%s)\n", displaySettings().constData());
    std::fflush(stderr);
    std::_Exit(1);
}

void passHeldMessages() {
    for (const HeldMessage& held : heldMessages) {
        const QMessageLogContext context(held.file.constData(), held.line,
                                         held.function.constData(), held.category.constData());
        qtHandler(held.type, context, held.text);
    }
    heldMessages.clear();
}

QByteArray platformIn(const QStringList& qtArguments) {
    for (qsizetype i = 0; i + 1 < qtArguments.size(); ++i) {
        const QString& option = qtArguments[i];
        if (option == QLatin1String("-platform") || option == QLatin1String("--platform"))
            return qtArguments[i + 1].toLocal8Bit();
    }
    return {};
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
    platformOption = platformIn(command.qtArguments);
    QtArguments qtArguments(argv[0], command.qtArguments);
    qtHandler = qInstallMessageHandler(startupMessage);
    QApplication app(qtArguments.count(), qtArguments.values());
    qInstallMessageHandler(qtHandler);
    passHeldMessages();
    underlineMnemonics();
    QtPlatform platform;
    setUpApplication(platform);
    TForm1 Form1(platform);
    if (command.file) Form1.takeInputFile(*command.file);
    Form1.show();
    return QApplication::exec();
}
