// SPDX-License-Identifier: MIT
#include "Unit1.h"

#include "captions.h"
#include "formats/formats.h"
#include "formats/guess.h"
#include "pelgrin_version.h"
#include "pelrec.h"
#include "tempfile.h"
#include "ui_Unit1.h"

#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>
#include <optional>
#include <sys/stat.h>

namespace {

// "Motrola" in the open dialog's filter is the designed spelling; the save dialog's
// filter spells "Motorola".
const char kOpenFilter[] = "All File(*.*)|*.*|Binary File(*.bin)|*.bin|Intel Hex File(*.hex)|*.hex|"
                           "Motrola S File(*.mot)|*.mot";
const char kSaveFilter[] = "All File(*.*)|*.*|Binary File(*.bin)|*.bin|Intel Hex File(*.hex)|*.hex|"
                           "Motorola S File(*.mot)|*.mot";
// Each group box's caption sits on its frame's top line and the frame holds its three
// buttons at their designed places. A style sheet rather than a fixed style, so every
// other control keeps the look of the desktop's style; Fusion, Qt's default here, puts
// the caption above a frame whose top line then runs through the first button.
const char kGroupBoxStyle[] = "QGroupBox { border: 1px solid palette(mid); border-radius: 3px;"
                              " margin-top: 6px; }"
                              "QGroupBox::title { subcontrol-origin: margin;"
                              " subcontrol-position: top left; left: 5px; padding: 0px 1px;"
                              " background-color: palette(window); }";
// Binary and S-records meet through Intel HEX in this file of the current directory.
const char kTempFile[] = "pelgrin.tmp";

using Conversion = int (*)(const char* input, const char* output, const char* romsize);

int m2hConversion(const char* input, const char* output, const char*) {
    return m2h(input, output);
}
int h2mConversion(const char* input, const char* output, const char*) {
    return h2m(input, output);
}

// Designer fonts carry their height in pixels, which a .ui font cannot hold.
void applyPixelHeights(QWidget* form) {
    QList<QWidget*> widgets = form->findChildren<QWidget*>();
    widgets.prepend(form);
    for (QWidget* widget : widgets) {
        const QVariant height = widget->property("pixelHeight");
        if (!height.isValid()) continue;
        QFont font = widget->font();
        font.setPixelSize(height.toInt());
        widget->setFont(font);
    }
}

// The output name gets the extension of the "to" format: up to ten characters
// from the first '.' of the file name give way to "." and the extension. Only the
// part after the last '/' is searched, so directories stay as they are.
QString designedOutputName(QString name, const QString& extension) {
    const auto dot = name.indexOf('.', name.lastIndexOf('/') + 1);
    if (dot >= 0) name.remove(dot, 10);
    return name + '.' + extension;
}

int run(Conversion conversion, const QString& input, const QString& output,
        const QString& romSize) {
    return conversion(QFile::encodeName(input).constData(), QFile::encodeName(output).constData(),
                      romSize.toLocal8Bit().constData());
}

// Whether both names lead to one existing file, by whatever path or link.
bool sameFile(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// Both calls under the directory's lock, on a temporary file that is the user's.
bool throughTempFile(Conversion first, Conversion second, const QString& input,
                     const QString& output, const QString& romSize) {
    const CurrentDirectoryLock turn;
    // The library refuses to write over its own input, but on a conversion in two
    // calls through the temporary file no one call sees both names.
    if (sameFile(input, output)) return false;
    if (claimTempFile(kTempFile) == Claim::Refused) return false;
    return run(first, input, kTempFile, romSize) == PELREC_OK &&
           run(second, kTempFile, output, romSize) == PELREC_OK;
}

// Another window of the directory may have deleted it first, which is as good.
bool deleteTempFile(Platform& platform) {
    const CurrentDirectoryLock turn;
    return platform.deleteFile(kTempFile) || isGone(kTempFile);
}

// The format a file's content or name tells, as the command takes it: the
// records' format when the readers find records in the file's start, else the
// name's extension (any case, the command's table, the window's formats), else binary for a file
// that can be read; nothing when neither tells. Only a regular file is read: a
// FIFO would wait for a writer.
std::optional<pelrec::Format> formatTold(const QString& path) {
    std::optional<pelrec::Format> byName =
        pelrec::formatByExtension(QFile::encodeName(path).toStdString());
    if (byName && !pelrec::formatInfo(*byName).window) byName.reset();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return byName;
    const QByteArray head = file.read(static_cast<qint64>(pelrec::kGuessBytes));
    const std::string_view text(head.constData(), static_cast<std::size_t>(head.size()));
    if (const std::optional<pelrec::Format> records =
            pelrec::textFormatOf(text, file.atEnd()).format)
        return records;
    return byName ? byName : pelrec::Format::Binary;
}

// The one local file a drag carries; none for several, for remote ones or for text.
std::optional<QString> draggedFile(const QMimeData* data) {
    if (!data || data->urls().size() != 1 || !data->urls().constFirst().isLocalFile())
        return std::nullopt;
    return data->urls().constFirst().toLocalFile();
}

// A caption's first letter marked as its mnemonic; a label's moves to the
// control it names.
void markMnemonic(QLabel& label, QWidget& control) {
    label.setText('&' + label.text());
    label.setBuddy(&control);
}

// Whether a box that gets the focus for this reason selects all its text, so
// that typing replaces it: when the focus comes to it from the keyboard or the
// program, and when the window first gives it the focus, but not for a click,
// nor when the window only gets the focus back.
bool selectsOnEntry(Qt::FocusReason reason, bool windowFocusedBefore) {
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        return true;
    case Qt::ActiveWindowFocusReason:
        return !windowFocusedBefore;
    default:
        return false;
    }
}

} // namespace

using FormatButton = QRadioButton* Ui_TForm1::*;

// One of the three file formats, with its buttons, its dialog settings and its
// conversions to and from Intel HEX (none for Intel HEX itself).
struct Format {
    FormatButton from;
    FormatButton to;
    int filterIndex;
    const char* extension;
    Conversion toIntelHex;
    Conversion fromIntelHex;
    pelrec::Format library; // the same format in the library's table
};

namespace {

const Format kFormats[] = {
    {&Ui_TForm1::Radiofbin, &Ui_TForm1::Radiobin, 2, "bin", b2h, h2b, pelrec::Format::Binary},
    {&Ui_TForm1::Radiofhex, &Ui_TForm1::Radiohex, 3, "hex", nullptr, nullptr,
     pelrec::Format::Intel},
    {&Ui_TForm1::Radiofmot, &Ui_TForm1::Radiomot, 4, "mot", m2hConversion, h2mConversion,
     pelrec::Format::Motorola},
};
const Format& kBinary = kFormats[0];
const Format& kIntelHex = kFormats[1];
const Format& kMotorola = kFormats[2];

void useFormat(FileDialog& dialog, const Format& format) {
    dialog.FilterIndex = format.filterIndex;
    dialog.DefaultExt = format.extension;
}

} // namespace

TForm1::TForm1(Platform& platform, QWidget* parent)
    : QWidget(parent), OpenDialog1(platform, FileDialog::Kind::Open, kOpenFilter),
      SaveDialog1(platform, FileDialog::Kind::Save, kSaveFilter), ui(new Ui::TForm1),
      platform_(platform) {
    ui->setupUi(this);
    setWindowTitle(QStringLiteral(PELGRIN_TITLE));
    applyPixelHeights(this);
    // After the pixel heights, which a style sheet would otherwise hide from the boxes.
    setStyleSheet(kGroupBoxStyle);
    // Before the captions are fitted: their marks are part of them.
    addKeys();
    fitCaptions(*this);
    // The help, however large, leaves Convert and Quit to be pressed.
    for (QWidget* control : {ui->Button5, ui->Button2}) control->setProperty(kKeepInView, true);
    connectHandlers();
    takeDrops();
    selectOnEntry();
}

TForm1::~TForm1() = default;

void TForm1::connectHandlers() {
    connect(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(ui->Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    // Each format handler serves its "from" and its "to" button, whenever one
    // becomes checked, by a click or by a picked input file.
    const auto onChecked = [this](QRadioButton* button, void (TForm1::*handler)()) {
        connect(button, &QRadioButton::toggled, this, [this, handler](bool checked) {
            if (checked) (this->*handler)();
        });
    };
    onChecked(ui->Radiofbin, &TForm1::RadiobinClick);
    onChecked(ui->Radiobin, &TForm1::RadiobinClick);
    onChecked(ui->Radiofhex, &TForm1::RadiohexClick);
    onChecked(ui->Radiohex, &TForm1::RadiohexClick);
    onChecked(ui->Radiofmot, &TForm1::RadiomotClick);
    onChecked(ui->Radiomot, &TForm1::RadiomotClick);
}

// The keys a desktop user expects. Alt and a caption's underlined letter reach
// its control, as '&' marks the letter: a label's moves to the box beside it,
// a group box's to its checked button, a button's presses it. The form takes
// the mnemonics of the group boxes and buttons itself (eventFilter), so that a
// button is pressed at once and a group box always gives its checked button,
// not the one last focused. The tooltips and the help tell the keys.
void TForm1::addKeys() {
    const auto onKeys = [this](const QKeySequence& keys, auto action,
                               Qt::ShortcutContext context = Qt::WindowShortcut) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(context);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    onKeys(QKeySequence::HelpContents, &TForm1::Button1Click);
    // From the help window too.
    onKeys(QKeySequence(Qt::CTRL | Qt::Key_Q), &TForm1::Button2Click, Qt::ApplicationShortcut);
    onKeys(QKeySequence::Open, &TForm1::Button3Click);

    markMnemonic(*ui->Label2, *ui->Edit1);
    markMnemonic(*ui->Label5, *ui->ComboBox1);
    markMnemonic(*ui->Label3, *ui->Edit2);
    for (QGroupBox* group : {ui->GroupBox1, ui->GroupBox2}) {
        group->setTitle('&' + group->title());
        group->installEventFilter(this);
    }
    for (QPushButton* button : {ui->Button5, ui->Button2}) {
        button->setText('&' + button->text());
        button->installEventFilter(this);
    }

    const auto tell = [](QWidget* widget, const char* what) {
        widget->setToolTip(QString::fromUtf8(what));
    };
    tell(ui->Edit1, "Input file (Alt+I)");
    tell(ui->Button3, "Pick the input file (Ctrl+O)");
    tell(ui->ComboBox1, "ROM size (Alt+R)");
    tell(ui->GroupBox1, "Input format (Alt+F)");
    tell(ui->GroupBox2, "Output format (Alt+T)");
    tell(ui->Button1, "Help (F1)");
    tell(ui->Edit2, "Output file (Alt+O)");
    tell(ui->Button4, "Pick the output file");
    tell(ui->Button5, "Convert (Alt+C)");
    tell(ui->Button2, "Quit (Alt+Q, Ctrl+Q)");
}

// An edit box would take a drop itself and insert its URL as text, so the form
// filters the drops on the edit boxes as well as those on every other control.
void TForm1::takeDrops() {
    setAcceptDrops(true);
    const QList<QWidget*> targets = {this, ui->Edit1, ui->Edit2, ui->ComboBox1->lineEdit()};
    for (QWidget* target : targets) target->installEventFilter(this);
}

// The edit boxes select their text as they get the focus (selectsOnEntry).
void TForm1::selectOnEntry() {
    for (QWidget* box : {static_cast<QWidget*>(ui->Edit1), static_cast<QWidget*>(ui->Edit2),
                         static_cast<QWidget*>(ui->ComboBox1)})
        box->installEventFilter(this);
}

// Alt and the underlined letter of a group box's or button's caption.
bool TForm1::takeMnemonic(QObject* watched) {
    if (watched == ui->GroupBox1) {
        (ui.get()->*checkedFrom().from)->setFocus(Qt::ShortcutFocusReason);
    } else if (watched == ui->GroupBox2) {
        (ui.get()->*checkedTo().to)->setFocus(Qt::ShortcutFocusReason);
    } else if (auto* button = qobject_cast<QPushButton*>(watched)) {
        // As a click would, the button takes the focus first: the ROM size box,
        // left, completes its text before Convert reads it.
        button->setFocus(Qt::ShortcutFocusReason);
        button->click();
    } else {
        return false;
    }
    return true;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::Shortcut) return takeMnemonic(watched);
    if (type == QEvent::FocusIn) {
        const bool firstFocus = !focusedBefore_;
        focusedBefore_ = true;
        if (selectsOnEntry(static_cast<QFocusEvent*>(event)->reason(), !firstFocus)) {
            if (watched == ui->ComboBox1)
                ui->ComboBox1->lineEdit()->selectAll();
            else if (auto* edit = qobject_cast<QLineEdit*>(watched))
                edit->selectAll();
        }
        return QWidget::eventFilter(watched, event);
    }
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QWidget::eventFilter(watched, event);
    auto* drop = static_cast<QDropEvent*>(event);
    const std::optional<QString> file = draggedFile(drop->mimeData());
    if (!file) {
        drop->ignore();
        return true;
    }
    drop->acceptProposedAction();
    if (type != QEvent::Drop) return true;
    if (watched == ui->Edit2)
        ui->Edit2->setText(*file);
    else
        takeInputFile(*file);
    return true;
}

// The group's buttons are mutually exclusive and one of them is always checked.
const Format& TForm1::checkedFrom() const {
    for (const Format& format : kFormats) {
        if ((ui.get()->*format.from)->isChecked()) return format;
    }
    return kBinary;
}

const Format& TForm1::checkedTo() const {
    for (const Format& format : kFormats) {
        if ((ui.get()->*format.to)->isChecked()) return format;
    }
    return kBinary;
}

void TForm1::Button1Click() {
    platform_.helpJump(QStringLiteral("Index"));
}

void TForm1::Button2Click() {
    close();
}

void TForm1::Button3Click() {
    OpenDialog1.FilterIndex = 1;
    OpenDialog1.DefaultExt = QStringLiteral("*");
    if (!OpenDialog1.Execute()) return;
    ui->Edit1->setText(OpenDialog1.FileName);
    // The designed rule: everything after the first '.' of the whole name must be
    // one of the three extensions, exactly.
    const QString text = ui->Edit1->text();
    const QString extension = text.mid(text.indexOf('.') + 1);
    for (const Format& format : kFormats) {
        if (extension == QLatin1String(format.extension))
            (ui.get()->*format.from)->setChecked(true);
    }
}

void TForm1::takeInputFile(const QString& name) {
    ui->Edit1->setText(name);
    if (const std::optional<pelrec::Format> told = formatTold(name)) {
        for (const Format& format : kFormats) {
            if (format.library == *told) (ui.get()->*format.from)->setChecked(true);
        }
    }
}

void TForm1::Button4Click() {
    OpenDialog1.FileName = ui->Edit2->text();
    const Format& to = checkedTo();
    useFormat(OpenDialog1, to);
    useFormat(SaveDialog1, to);
    if (OpenDialog1.Execute()) ui->Edit2->setText(OpenDialog1.FileName);
}

void TForm1::Button5Click() {
    const Format& to = checkedTo();
    useFormat(SaveDialog1, to);
    settleOutputName();
    const Format& from = checkedFrom();
    if (&from == &to) {
        platform_.messageBox(QStringLiteral("Cannot convert!"), QStringLiteral("Checkbutton Error"),
                             MessageIcon::Warning);
        return;
    }
    convert(from, to);
}

void TForm1::RadiobinClick() {
    useFormat(SaveDialog1, kBinary);
}

void TForm1::RadiohexClick() {
    useFormat(SaveDialog1, kIntelHex);
}

void TForm1::RadiomotClick() {
    useFormat(SaveDialog1, kMotorola);
}

// A typed output name gets the "to" extension; without one the user is asked,
// starting from the input name. After a cancel the name stays empty.
void TForm1::settleOutputName() {
    const QString typed = ui->Edit2->text();
    if (!typed.isEmpty()) {
        SaveDialog1.FileName = designedOutputName(typed, SaveDialog1.DefaultExt);
        ui->Edit2->setText(SaveDialog1.FileName);
        return;
    }
    SaveDialog1.FileName = designedOutputName(ui->Edit1->text(), SaveDialog1.DefaultExt);
    if (SaveDialog1.Execute()) ui->Edit2->setText(SaveDialog1.FileName);
}

// Every conversion goes from its format to Intel HEX and on to the other; when
// neither end is Intel HEX, the middle is the temporary file.
void TForm1::convert(const Format& from, const Format& to) {
    const QString input = ui->Edit1->text();
    const QString output = ui->Edit2->text();
    const QString romSize = ui->ComboBox1->currentText();
    const Conversion first = from.toIntelHex;
    const Conversion second = to.fromIntelHex;
    const bool twoSteps = first && second;
    bool converted = false;
    if (twoSteps) {
        converted = throughTempFile(first, second, input, output, romSize);
    } else {
        const Conversion only = first ? first : second;
        converted = run(only, input, output, romSize) == PELREC_OK;
    }
    if (!converted) {
        // A failed call leaves its output as it was; the temporary file of a
        // conversion whose second call failed stays, to show how far it got.
        platform_.messageBox(QStringLiteral("Error!"), QStringLiteral("Finish"),
                             MessageIcon::Warning);
        return;
    }
    platform_.messageBox(QStringLiteral("Converted!"), QStringLiteral("Finish"), MessageIcon::None);
    if (twoSteps && !deleteTempFile(platform_))
        platform_.systemMessageBox(QStringLiteral("Temp file Error."), QStringLiteral("Error"));
}
