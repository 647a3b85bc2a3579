#include "qtplatform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTextBrowser>

#ifndef PELGRIN_HELP_DIR_FROM_BIN
#define PELGRIN_HELP_DIR_FROM_BIN "../share/pelgrin"
#endif

QStringList nameFilters(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        patterns.replaceInStrings(QStringLiteral("*.*"), QStringLiteral("*"));
        filters << parts[i] + " (" + patterns.join(' ') + ')';
    }
    return filters;
}

QString findHelpFile(const QString& name) {
    const QString programDir = QCoreApplication::applicationDirPath();
    const QStringList candidates = {
        QDir(programDir).filePath(name),
        QDir(programDir).filePath(QStringLiteral(PELGRIN_HELP_DIR_FROM_BIN "/") + name),
        QDir::current().filePath(name),
    };
    for (const QString& path : candidates) {
        if (QFileInfo(path).isFile()) return QDir::cleanPath(path);
    }
    return {};
}

namespace {

// The 1-based index of the chosen filter; the dialog may name it by its
// description alone when it hides the patterns.
int filterIndexOf(const QStringList& filters, const QString& chosen) {
    for (int i = 0; i < filters.size(); ++i) {
        if (filters[i] == chosen || filters[i].startsWith(chosen + QStringLiteral(" (")))
            return i + 1;
    }
    return 0;
}

} // namespace

QtPlatform::QtPlatform() = default;
QtPlatform::~QtPlatform() = default;

bool QtPlatform::runFileDialog(FileDialog& dialog) {
    const bool save = dialog.kind() == FileDialog::Kind::Save;
    QFileDialog box(QApplication::activeWindow());
    box.setOption(QFileDialog::DontUseNativeDialog);
    // The descriptions already show their patterns.
    box.setOption(QFileDialog::HideNameFilterDetails);
    box.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The chosen file need not exist, and an existing one is taken without asking.
    box.setFileMode(QFileDialog::AnyFile);
    box.setOption(QFileDialog::DontConfirmOverwrite);
    box.setDefaultSuffix(dialog.DefaultExt == QLatin1String("*") ? QString() : dialog.DefaultExt);

    const QStringList filters = nameFilters(dialog.Filter);
    box.setNameFilters(filters);
    if (dialog.FilterIndex >= 1 && dialog.FilterIndex <= filters.size())
        box.selectNameFilter(filters[dialog.FilterIndex - 1]);
    if (!dialog.FileName.isEmpty()) box.selectFile(dialog.FileName);

    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) return false;
    dialog.FileName = box.selectedFiles().constFirst();
    if (const int index = filterIndexOf(filters, box.selectedNameFilter()))
        dialog.FilterIndex = index;
    return true;
}

namespace {

void showBox(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon) {
    QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    caption, text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace

void QtPlatform::messageBox(const QString& text, const QString& caption, MessageIcon icon) {
    showBox(QApplication::activeWindow(), text, caption, icon);
}

void QtPlatform::systemMessageBox(const QString& text, const QString& caption) {
    showBox(nullptr, text, caption, MessageIcon::None);
}

void QtPlatform::helpJump(const QString& topic) {
    const QString path = findHelpFile(HelpFile);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        messageBox(QStringLiteral("The help file \"%1\" was found neither beside the program "
                                  "nor in the current directory.")
                       .arg(HelpFile),
                   QStringLiteral("Help"), MessageIcon::Warning);
        return;
    }
    if (!help_) {
        help_ = std::make_unique<QTextBrowser>();
        help_->setObjectName(QStringLiteral("HelpWindow"));
        // Closing the main window ends the program even while help is open.
        help_->setAttribute(Qt::WA_QuitOnClose, false);
        help_->setOpenExternalLinks(false);
        help_->resize(560, 480);
    }
    help_->setWindowTitle(Title + QStringLiteral(" Help"));
    help_->setHtml(QString::fromUtf8(file.readAll()));
    help_->scrollToAnchor(topic);
    help_->show();
    help_->raise();
    help_->activateWindow();
}

bool QtPlatform::deleteFile(const QString& name) {
    return QFile::remove(name);
}
