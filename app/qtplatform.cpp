// SPDX-License-Identifier: MIT
#include "qtplatform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QProxyStyle>
#include <QScreen>
#include <QShortcut>
#include <QSpacerItem>
#include <QStyleFactory>
#include <QTextBrowser>
#include <algorithm>
#include <optional>
#include <vector>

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

namespace {

class UnderlinedMnemonics : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_UnderlineShortcut) return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

} // namespace

void underlineMnemonics() {
    QStyle* current = QApplication::style();
    if (dynamic_cast<UnderlinedMnemonics*>(current) != nullptr) return;
    // A style of its own to wrap: the application deletes the one it replaces.
    QApplication::setStyle(new UnderlinedMnemonics(QStyleFactory::create(current->name())));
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

// What a window manager adds around a window: borders and a title bar.
const QSize kFrameAllowance(16, 40);
// Beside another window, this far from it.
constexpr int kGap = 8;
// Narrower or lower than this, a help window beside the main one is no use.
const QSize kReadable(320, 200);
const QSize kHelpSize(560, 480);
// The window manager's icon and buttons beside a caption, with margins.
constexpr int kTitleBarExtras = 160;

// The room a window has on the screen it opens on, its frame left out.
QRect roomOnScreen(const QWidget& window) {
    const QRect area = window.screen()->availableGeometry();
    return QRect(area.topLeft(), area.size() - kFrameAllowance);
}

// A window no larger than the room on its screen, whatever its layout asks for.
void fitOnScreen(QWidget& window) {
    const QSize room = roomOnScreen(window).size();
    window.setMinimumSize(window.minimumSizeHint().boundedTo(room));
    window.resize(window.size().boundedTo(room));
}

int clampInto(int start, int length, int areaStart, int areaLength) {
    return std::clamp(start, areaStart, std::max(areaStart, areaStart + areaLength - length));
}

} // namespace

namespace {

bool readable(const QRect& place) {
    return place.width() >= kReadable.width() && place.height() >= kReadable.height();
}

int coveredArea(const QRect& place, const QRect& window) {
    const QRect covered = place.intersected(window);
    return covered.isEmpty() ? 0 : covered.width() * covered.height();
}

// The wanted size within `room` (a part of the area), as near `window` as it goes.
QRect within(const QRect& room, const QSize& wanted, const QRect& window) {
    if (room.width() <= 0 || room.height() <= 0) return {};
    const QSize size = wanted.boundedTo(room.size());
    return QRect(clampInto(window.left(), size.width(), room.left(), room.width()),
                 clampInto(window.top(), size.height(), room.top(), room.height()), size.width(),
                 size.height());
}

// The parts of the area right, left, below and above a rectangle, a gap away.
std::vector<QRect> sidesOf(const QRect& r, const QRect& area) {
    if (r.isEmpty()) return {};
    return {
        QRect(QPoint(r.right() + 1 + kGap, area.top()), area.bottomRight()),
        QRect(area.topLeft(), QPoint(r.left() - kGap - 1, area.bottom())),
        QRect(QPoint(area.left(), r.bottom() + 1 + kGap), area.bottomRight()),
        QRect(area.topLeft(), QPoint(area.right(), r.top() - kGap - 1)),
    };
}

} // namespace

QRect placeBeside(const QRect& window, const QSize& wanted, const QRect& area, const QRect& keep) {
    // Beside the window: right, left, below, above, the first with room.
    for (const QRect& room : sidesOf(window, area)) {
        const QRect place = within(room, wanted, window);
        if (readable(place)) return place;
    }
    // Beside the controls to keep in view: readable, covering the least of the
    // window, the largest.
    const auto better = [&](const QRect& a, const QRect& b) {
        const int coveredA = coveredArea(a, window);
        const int coveredB = coveredArea(b, window);
        if (coveredA != coveredB) return coveredA < coveredB;
        return a.width() * a.height() > b.width() * b.height();
    };
    std::optional<QRect> best;
    for (const QRect& room : sidesOf(keep, area)) {
        const QRect place = within(room, wanted, window);
        if (readable(place) && !place.intersects(keep) && (!best || better(place, *best)))
            best = place;
    }
    // Nowhere readable: the whole wanted size where it fits, over the window.
    return best ? *best : within(area, wanted, window);
}

int titleBarWidth(const QString& caption) {
    const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    return metrics.horizontalAdvance(caption) + kTitleBarExtras;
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
    fitOnScreen(box);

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
    // Wide enough for the whole caption in the title bar, where the screen is.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const QMargins margins = grid->contentsMargins();
        const int room = roomOnScreen(box).width() - margins.left() - margins.right();
        const int width = std::min(titleBarWidth(caption), room);
        grid->addItem(new QSpacerItem(width, 0), grid->rowCount(), 0, 1, grid->columnCount());
    }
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
        auto* escape = new QShortcut(QKeySequence::Cancel, help_.get());
        QObject::connect(escape, &QShortcut::activated, help_.get(), &QWidget::close);
    }
    help_->setWindowTitle(Title + QStringLiteral(" Help"));
    help_->setHtml(QString::fromUtf8(file.readAll()));
    help_->scrollToAnchor(topic);
    if (!help_->isVisible()) placeHelp();
    help_->show();
    help_->raise();
    help_->activateWindow();
}

// Beside the window the help was asked from; where the screen has no room for
// that (a large scale), clear of the controls that window keeps in view, the
// Convert and Quit buttons; on its screen in any case.
void QtPlatform::placeHelp() {
    const QWidget* owner = QApplication::activeWindow();
    if (!owner || owner == help_.get()) {
        help_->resize(kHelpSize.boundedTo(roomOnScreen(*help_).size()));
        return;
    }
    QRect keep;
    for (const QWidget* control : owner->findChildren<QWidget*>()) {
        if (control->property(kKeepInView).toBool())
            keep |= QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    }
    const QRect place = placeBeside(owner->frameGeometry(), kHelpSize, roomOnScreen(*owner), keep);
    help_->resize(place.size());
    help_->move(place.topLeft());
}

bool QtPlatform::deleteFile(const QString& name) {
    return QFile::remove(name);
}
