// SPDX-License-Identifier: MIT
#include "captions.h"
#include "pelrec.h"
#include "rows.h"
#include "window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <optional>

namespace {

// One control of the designed window: its class, parent, place and size, and caption. It also
// holds the font family the control asks for, the family expected to be matched on the test
// machine, and that font's pixel size and style.
struct Component {
    const char* name;
    const char* className;
    const char* parent;
    // Relative to the parent, as QWidget::geometry is; for the radio buttons that parent is their
    // group box.
    QRect geometry;
    const char* caption = nullptr; // none: a free text line, any wording
    const char* font;              // as designed
    const char* installedFont;
    // Compared with QFont::pixelSize, which gives -1 for a font sized in points, so the window
    // must size its fonts in pixels.
    int pixelHeight;
    bool bold = false;
    bool italic = false;
};

using pelrec::testing::operator<<;

// Each designed family is paired with the installed family expected to stand in for it; every row
// names one of each pair.
const char kArial[] = "Arial";
const char kSans[] = "Liberation Sans";
const char kTimes[] = "Times New Roman";
const char kSerif[] = "Liberation Serif";
const char kGothic[] = "MS PGothic";
const char kIpa[] = "IPAPGothic";

// clang-format off
const Component kDesign[] = {
    {.name = "Label1", .className = "QLabel", .parent = "Form1", .geometry = {8, 8, 348, 19}, .caption = "Motorola S<-> Binary <-> Intel Hex Data Converter", .font = kTimes, .installedFont = kSerif, .pixelHeight = 16, .bold = true, .italic = true},
    {.name = "Label2", .className = "QLabel", .parent = "Form1", .geometry = {8, 32, 56, 15}, .caption = "Input Data", .font = kArial, .installedFont = kSans, .pixelHeight = 12},
    {.name = "Edit1", .className = "QLineEdit", .parent = "Form1", .geometry = {88, 32, 297, 23}, .caption = "in", .font = kArial, .installedFont = kSans, .pixelHeight = 12},
    {.name = "Button3", .className = "QPushButton", .parent = "Form1", .geometry = {392, 32, 25, 25}, .caption = "...", .font = kArial, .installedFont = kSans, .pixelHeight = 12},
    {.name = "Label5", .className = "QLabel", .parent = "Form1", .geometry = {8, 56, 53, 15}, .caption = "ROM Size", .font = kArial, .installedFont = kSans, .pixelHeight = 12},
    {.name = "ComboBox1", .className = "QComboBox", .parent = "Form1", .geometry = {8, 72, 73, 23}, .caption = "256k", .font = kArial, .installedFont = kSans, .pixelHeight = 12},
    {.name = "GroupBox1", .className = "QGroupBox", .parent = "Form1", .geometry = {88, 56, 137, 65}, .caption = "from", .font = kGothic, .installedFont = kIpa, .pixelHeight = 12},
    {.name = "Radiofbin", .className = "QRadioButton", .parent = "GroupBox1", .geometry = {32, 8, 81, 17}, .caption = "Binary", .font = kTimes, .installedFont = kSerif, .pixelHeight = 12},
    {.name = "Radiofhex", .className = "QRadioButton", .parent = "GroupBox1", .geometry = {32, 24, 81, 17}, .caption = "Intel Hex", .font = kTimes, .installedFont = kSerif, .pixelHeight = 12},
    {.name = "Radiofmot", .className = "QRadioButton", .parent = "GroupBox1", .geometry = {32, 40, 81, 17}, .caption = "Motorola S", .font = kTimes, .installedFont = kSerif, .pixelHeight = 12},
    {.name = "GroupBox2", .className = "QGroupBox", .parent = "Form1", .geometry = {248, 56, 137, 65}, .caption = "to", .font = kGothic, .installedFont = kIpa, .pixelHeight = 12},
    {.name = "Radiobin", .className = "QRadioButton", .parent = "GroupBox2", .geometry = {32, 8, 81, 17}, .caption = "Binary", .font = kTimes, .installedFont = kSerif, .pixelHeight = 12},
    {.name = "Radiohex", .className = "QRadioButton", .parent = "GroupBox2", .geometry = {32, 24, 81, 17}, .caption = "Intel Hex", .font = kTimes, .installedFont = kSerif, .pixelHeight = 12},
    {.name = "Radiomot", .className = "QRadioButton", .parent = "GroupBox2", .geometry = {32, 40, 81, 17}, .caption = "Motorola S", .font = kTimes, .installedFont = kSerif, .pixelHeight = 12},
    {.name = "Button1", .className = "QPushButton", .parent = "Form1", .geometry = {392, 80, 25, 25}, .caption = "?", .font = kArial, .installedFont = kSans, .pixelHeight = 12},
    {.name = "Label3", .className = "QLabel", .parent = "Form1", .geometry = {8, 128, 65, 15}, .caption = "Output Data", .font = kArial, .installedFont = kSans, .pixelHeight = 12},
    {.name = "Edit2", .className = "QLineEdit", .parent = "Form1", .geometry = {88, 128, 297, 23}, .caption = "", .font = kArial, .installedFont = kSans, .pixelHeight = 12},
    {.name = "Button4", .className = "QPushButton", .parent = "Form1", .geometry = {392, 128, 25, 25}, .caption = "...", .font = kArial, .installedFont = kSans, .pixelHeight = 12},
    {.name = "Label4", .className = "QLabel", .parent = "Form1", .geometry = {8, 152, 234, 15}, .font = kTimes, .installedFont = kSerif, .pixelHeight = 12, .italic = true},
    {.name = "Label6", .className = "QLabel", .parent = "Form1", .geometry = {8, 168, 244, 14}, .font = kTimes, .installedFont = kSerif, .pixelHeight = 11},
    {.name = "Button5", .className = "QPushButton", .parent = "Form1", .geometry = {280, 160, 75, 25}, .caption = "Convert", .font = kArial, .installedFont = kSans, .pixelHeight = 12},
    {.name = "Button2", .className = "QPushButton", .parent = "Form1", .geometry = {368, 160, 49, 25}, .caption = "Quit", .font = kArial, .installedFont = kSans, .pixelHeight = 12},
};
// clang-format on

// The caption as it shows, without the mark of its underlined letter.
QString captionOf(const QWidget& widget) {
    // Labels, buttons (radio buttons included) and group boxes keep a mnemonic mark in their text,
    // which shownCaption removes. Line edits and combos show their text as it is. Any other class
    // has no caption and yields an empty string.
    if (auto* label = qobject_cast<const QLabel*>(&widget)) return shownCaption(label->text());
    if (auto* button = qobject_cast<const QAbstractButton*>(&widget))
        return shownCaption(button->text());
    if (auto* edit = qobject_cast<const QLineEdit*>(&widget)) return edit->text();
    if (auto* combo = qobject_cast<const QComboBox*>(&widget)) return combo->currentText();
    if (auto* group = qobject_cast<const QGroupBox*>(&widget)) return shownCaption(group->title());
    return {};
}

// The room the caption's text takes, where the design must leave it.
int captionRoom(const QWidget& widget) {
    // A radio button's size hint spans its indicator as well as its text, so that is its room. A
    // label's room is its caption's advance in its own font. Every other class returns 0, which
    // any width passes.
    const QString caption = captionOf(widget);
    if (qobject_cast<const QRadioButton*>(&widget)) return widget.sizeHint().width();
    if (qobject_cast<const QLabel*>(&widget))
        return widget.fontMetrics().horizontalAdvance(caption);
    return 0;
}

// Parameterised over kDesign, with a new window for each row.
class Design : public ::testing::TestWithParam<Component> {
  protected:
    Window window;
};

TEST_P(Design, PlacesTheComponent) {
    const Component& c = GetParam();
    QWidget& widget = window.widget(c.name);
    // Compared exactly, so a subclass with its own meta-object fails the row.
    EXPECT_STREQ(widget.metaObject()->className(), c.className);
    ASSERT_NE(widget.parentWidget(), nullptr);
    EXPECT_EQ(widget.parentWidget()->objectName(), c.parent);
    // Labels are held to their designed top-left and height, and to a width between the designed
    // one and four pixels more. Label1, designed 348 wide, passes at any width from 348 to 352.
    // Every other class must match the designed rectangle exactly.
    if (qobject_cast<const QLabel*>(&widget)) {
        // A label may grow a little to the right, to fit its caption in the installed font.
        EXPECT_EQ(widget.pos(), c.geometry.topLeft());
        EXPECT_EQ(widget.height(), c.geometry.height());
        EXPECT_GE(widget.width(), c.geometry.width());
        EXPECT_LE(widget.width(), c.geometry.width() + 4);
    } else {
        EXPECT_EQ(widget.geometry(), c.geometry);
    }
    EXPECT_TRUE(widget.parentWidget()->rect().contains(widget.geometry()));
    // Label4 and Label6 have no designed caption and only need some text.
    if (c.caption) {
        EXPECT_EQ(captionOf(widget), c.caption);
    } else {
        EXPECT_FALSE(captionOf(widget).isEmpty());
    }
    // The caption must fit the control's width. For push buttons, edits, combos and group boxes
    // captionRoom is 0, so this effectively checks labels and radio buttons only.
    EXPECT_LE(captionRoom(widget), widget.width());
}

TEST_P(Design, UsesTheDesignedFontOrItsInstalledTwin) {
    const Component& c = GetParam();
    const QWidget& widget = window.widget(c.name);
    const QFont& font = widget.font();
    // family() is the family the window asked for, while QFontInfo reports the family actually
    // matched among those installed.
    EXPECT_EQ(font.family(), c.font);
    EXPECT_EQ(QFontInfo(font).family(), c.installedFont);
    EXPECT_EQ(font.pixelSize(), c.pixelHeight);
    EXPECT_EQ(font.bold(), c.bold);
    EXPECT_EQ(font.italic(), c.italic);
}

INSTANTIATE_TEST_SUITE_P(Form1, Design, ::testing::ValuesIn(kDesign), pelrec::testing::rowName);

// Whatever the fonts: every caption whole, every control inside its parent and
// none over another that it was clear of. Run again with nothing but a fallback font installed.
TEST(Captions, AreWholeAndNoControlCoversAnother) {
    // Shown so that the widgets are polished and laid out before they are measured.
    Window window;
    window.form.show();
    for (const Component& c : kDesign) {
        const QWidget& widget = window.widget(c.name);
        const QString caption = captionOf(widget);
        const int text = widget.fontMetrics().horizontalAdvance(caption);
        if (qobject_cast<const QLabel*>(&widget)) {
            // contentsRect leaves out the label's margins and frame, so the text must fit inside
            // them.
            EXPECT_LE(text, widget.contentsRect().width()) << c.name;
        } else if (qobject_cast<const QRadioButton*>(&widget)) {
            EXPECT_LE(widget.sizeHint().width(), widget.width()) << c.name;
        } else if (qobject_cast<const QPushButton*>(&widget)) {
            EXPECT_LT(text, widget.width()) << c.name;
        }
        EXPECT_TRUE(widget.parentWidget()->rect().contains(widget.geometry())) << c.name;
        // Pairs are compared only within one parent, because geometries under different parents
        // use different coordinates. Pairs that already overlap in the design are skipped:
        // Radiofbin starts at y 8 with height 17, so it ends on row 24, where Radiofhex begins,
        // and QRect::intersects is true for them.
        for (const Component& other : kDesign) {
            const QWidget& next = window.widget(other.name);
            // The designed radio buttons share a row of pixels; nothing else touches.
            if (&next == &widget || next.parentWidget() != widget.parentWidget() ||
                c.geometry.intersects(other.geometry))
                continue;
            EXPECT_FALSE(widget.geometry().intersects(next.geometry()))
                << c.name << " covers " << other.name;
        }
    }
}

TEST(Form1, IsTheDesignedWindow) {
    Window window;
    EXPECT_EQ(window.form.objectName(), "Form1");
    EXPECT_EQ(window.form.windowTitle(), "pelgrin Ver1.3");
    // The designed outer size 431 x 215 less the frame; the size stays as designed.
    EXPECT_EQ(window.form.size(), QSize(423, 188));
    // A minimum equal to the maximum fixes the size, so the window cannot be resized.
    EXPECT_EQ(window.form.minimumSize(), window.form.maximumSize());
    // Each filter is compared as one whole string of description and pattern pairs separated by
    // '|'.
    EXPECT_EQ(window.form.OpenDialog1.Filter,
              "All File(*.*)|*.*|Binary File(*.bin)|*.bin|"
              "Intel Hex File(*.hex)|*.hex|Motrola S File(*.mot)|*.mot");
    EXPECT_EQ(window.form.SaveDialog1.Filter,
              "All File(*.*)|*.*|Binary File(*.bin)|*.bin|"
              "Intel Hex File(*.hex)|*.hex|Motorola S File(*.mot)|*.mot");
}

TEST(Form1, StartsFromBinaryToIntelHexAt256k) {
    Window window;
    EXPECT_TRUE(window.radio("Radiofbin").isChecked());
    EXPECT_TRUE(window.radio("Radiohex").isChecked());
    // The other four must be unchecked, so exactly one button in each group is checked.
    for (const char* other : {"Radiofhex", "Radiofmot", "Radiobin", "Radiomot"})
        EXPECT_FALSE(window.radio(other).isChecked()) << other;
    QComboBox& romSize = window.romSize();
    EXPECT_TRUE(romSize.isEditable());
    QStringList items;
    // Items are read in list order, so both the sizes and their order are checked.
    for (int i = 0; i < romSize.count(); ++i) items << romSize.itemText(i);
    EXPECT_EQ(items, QStringList({"16k", "32k", "64k", "128k", "256k", "512k", "1024k"}));
    EXPECT_EQ(romSize.currentText(), "256k");
    EXPECT_EQ(window.edit("Edit1").text(), "in");
    EXPECT_EQ(window.edit("Edit2").text(), "");
    // The format handlers did not run while the window was built.
    EXPECT_EQ(window.form.SaveDialog1.FilterIndex, 1);
    EXPECT_EQ(window.form.SaveDialog1.DefaultExt, "");
}

TEST(Form1, TabsThroughTheControlsInTheDesignedOrder) {
    Window window;
    const QStringList designed = {"Edit1",     "Edit2",    "Button1",  "ComboBox1", "Button2",
                                  "Button3",   "Button4",  "Button5",  "Radiofbin", "Radiofhex",
                                  "Radiofmot", "Radiobin", "Radiohex", "Radiomot"};
    // Walks nextInFocusChain from Edit1 until it comes back round to Edit1, keeping only the
    // designed names. Other widgets in the chain are ignored, while the designed ones must appear
    // in exactly this order.
    QStringList chain;
    QWidget* widget = &window.widget("Edit1");
    do {
        if (designed.contains(widget->objectName())) chain << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != &window.widget("Edit1"));
    EXPECT_EQ(chain, designed);
}

TEST(Form1, QuitClosesTheWindow) {
    Window window;
    window.form.show();
    window.widget<QPushButton>("Button2").click();
    EXPECT_FALSE(window.form.isVisible());
}

TEST(Form1, QuestionMarkOpensTheHelpFileAtItsIndex) {
    Window window;
    window.widget<QPushButton>("Button1").click();
    // Exactly one help jump must be recorded, to the Index topic of pelgrin.hlp.
    EXPECT_EQ(window.platform.helpJumps, std::vector<QString>{"pelgrin.hlp#Index"});
}

// The rectangle the style draws a group box's frame in, and its caption's.
QRect groupBoxPart(const QGroupBox& box, QStyle::SubControl part) {
    // Fills a group box style option with the box's state, its caption without the mnemonic mark,
    // a one-pixel line and its alignment. It then asks the box's own style where it places the
    // requested sub-control.
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = shownCaption(box.title());
    option.lineWidth = 1;
    option.textAlignment = box.alignment();
    // Both sub-controls are present, so the style places the frame in relation to the caption.
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    return box.style()->subControlRect(QStyle::CC_GroupBox, &option, part, &box);
}

TEST(Form1, DrawsEachGroupBoxCaptionOnItsFrameAroundAllItsButtons) {
    Window window;
    window.form.show();
    // Qt's default style here, which the program keeps (under the proxy that
    // underlines the mnemonics).
    const auto* proxy = qobject_cast<const QProxyStyle*>(QApplication::style());
    ASSERT_NE(proxy, nullptr);
    // The proxy must wrap Fusion, since the checks below rest on how that style places the caption
    // against the frame.
    EXPECT_EQ(proxy->baseStyle()->name(), "fusion");
    for (const char* name : {"GroupBox1", "GroupBox2"}) {
        const QGroupBox& box = window.widget<QGroupBox>(name);
        const QRect frame = groupBoxPart(box, QStyle::SC_GroupBoxFrame);
        const QRect caption = groupBoxPart(box, QStyle::SC_GroupBoxLabel);
        EXPECT_TRUE(box.rect().contains(frame)) << name;
        // The caption starts above the frame's top line and ends below it, so it sits across that
        // line.
        EXPECT_LT(caption.top(), frame.top()) << name;
        EXPECT_GT(caption.bottom(), frame.top()) << name;
        const QList<QRadioButton*> buttons = box.findChildren<QRadioButton*>();
        EXPECT_EQ(buttons.size(), 3) << name;
        for (const QRadioButton* button : buttons) {
            // Inside the frame's lines, not on them.
            EXPECT_TRUE(frame.adjusted(1, 1, -1, -1).contains(button->geometry()))
                << button->objectName().toStdString();
            EXPECT_FALSE(caption.intersects(button->geometry()))
                << button->objectName().toStdString();
        }
    }
}

TEST(Form1, ShowsTheProgramIconInEverySizeTheDesktopAsksFor) {
    Window window;
    const QIcon icon = window.form.windowIcon();
    // A null icon has no sizes at all, so the loop below would only repeat this failure.
    ASSERT_FALSE(icon.isNull());
    for (const int size : {16, 32, 48, 64, 128, 256})
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
}

struct KeyPress {
    const char* name;
    const char* button;
    Qt::Key key;
};

// Return and Enter for each of the five push buttons, ten rows in all.
const KeyPress kKeyPresses[] = {
    {"HelpByReturn", "Button1", Qt::Key_Return},    {"HelpByEnter", "Button1", Qt::Key_Enter},
    {"QuitByReturn", "Button2", Qt::Key_Return},    {"QuitByEnter", "Button2", Qt::Key_Enter},
    {"InputByReturn", "Button3", Qt::Key_Return},   {"InputByEnter", "Button3", Qt::Key_Enter},
    {"OutputByReturn", "Button4", Qt::Key_Return},  {"OutputByEnter", "Button4", Qt::Key_Enter},
    {"ConvertByReturn", "Button5", Qt::Key_Return}, {"ConvertByEnter", "Button5", Qt::Key_Enter},
};

class FocusedButton : public ::testing::TestWithParam<KeyPress> {
  protected:
    Window window;
};

TEST_P(FocusedButton, IsPressedByReturnAndEnter) {
    QPushButton& button = window.widget<QPushButton>(GetParam().button);
    window.form.show();
    // Made the active window so that the button's focus takes effect and the key reaches it.
    QApplication::setActiveWindow(&window.form);
    button.setFocus();
    // The browse buttons and Convert ask for a name; the user cancels.
    window.platform.cancel();
    // The spy counts clicked signals caused by the key alone; exactly one must come.
    QSignalSpy clicks(&button, &QPushButton::clicked);
    QTest::keyClick(&button, GetParam().key);
    EXPECT_EQ(clicks.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, FocusedButton, ::testing::ValuesIn(kKeyPresses),
                         pelrec::testing::rowName);

// The desktop's keys: each reaches its control, and none types into the box
// that has the focus.
struct ShortcutPress {
    const char* name;
    const char* focused; // where the key is typed
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* clicked = nullptr;    // the button it presses
    const char* focusAfter = nullptr; // the control it moves to
    bool help = false;                // opens the help
    bool closes = false;              // ends the program
    bool dialog = false;              // a file dialog comes up, which the user cancels
};

// clang-format off
const ShortcutPress kShortcuts[] = {
    {.name = "HelpByF1", .focused = "Edit1", .key = Qt::Key_F1, .modifiers = Qt::NoModifier, .help = true},
    {.name = "QuitByCtrlQ", .focused = "Edit1", .key = Qt::Key_Q, .modifiers = Qt::ControlModifier, .closes = true},
    {.name = "QuitByAltQ", .focused = "Edit2", .key = Qt::Key_Q, .modifiers = Qt::AltModifier, .clicked = "Button2", .closes = true},
    {.name = "ConvertByAltCInTheInputBox", .focused = "Edit1", .key = Qt::Key_C, .modifiers = Qt::AltModifier, .clicked = "Button5", .dialog = true},
    {.name = "ConvertByAltCInTheRomSizeBox", .focused = "ComboBox1", .key = Qt::Key_C, .modifiers = Qt::AltModifier, .clicked = "Button5", .dialog = true},
    {.name = "PickTheInputByCtrlO", .focused = "Edit2", .key = Qt::Key_O, .modifiers = Qt::ControlModifier, .dialog = true},
    {.name = "InputBoxByAltI", .focused = "Edit2", .key = Qt::Key_I, .modifiers = Qt::AltModifier, .focusAfter = "Edit1"},
    {.name = "OutputBoxByAltO", .focused = "Edit1", .key = Qt::Key_O, .modifiers = Qt::AltModifier, .focusAfter = "Edit2"},
    {.name = "RomSizeByAltR", .focused = "Edit1", .key = Qt::Key_R, .modifiers = Qt::AltModifier, .focusAfter = "ComboBox1"},
    {.name = "CheckedFromByAltF", .focused = "Edit1", .key = Qt::Key_F, .modifiers = Qt::AltModifier, .focusAfter = "Radiofbin"},
    {.name = "CheckedToByAltT", .focused = "Edit2", .key = Qt::Key_T, .modifiers = Qt::AltModifier, .focusAfter = "Radiohex"},
};
// clang-format on

class Shortcut : public ::testing::TestWithParam<ShortcutPress> {
  protected:
    Window window;
};

TEST_P(Shortcut, ReachesItsControlAndTypesNothing) {
    const ShortcutPress& p = GetParam();
    window.form.show();
    QApplication::setActiveWindow(&window.form);
    QWidget& focused = window.widget(p.focused);
    focused.setFocus();
    // Rows that open a file dialog arm a cancel first, so the test ends without a name being
    // chosen.
    if (p.dialog) window.platform.cancel();
    // QSignalSpy is a QObject and cannot be copied or assigned, so optional and emplace build one
    // only for rows that name a button.
    std::optional<QSignalSpy> clicks;
    if (p.clicked) clicks.emplace(&window.widget<QPushButton>(p.clicked), &QPushButton::clicked);

    // The key goes to whichever widget holds the focus after setFocus, which need not be the named
    // control itself.
    QTest::keyClick(QApplication::focusWidget(), p.key, p.modifiers);

    if (clicks) {
        EXPECT_EQ(clicks->count(), 1);
    }
    if (p.focusAfter) {
        EXPECT_EQ(QApplication::focusWidget(), &window.widget(p.focusAfter));
    }
    // Rows without help, closes or dialog must show none of them. Every row must leave Edit1 as
    // "in" and the ROM size as "256k", so Alt+C pressed in ComboBox1 must not type a "c" there.
    EXPECT_EQ(window.platform.helpJumps.size(), p.help ? 1u : 0u);
    EXPECT_EQ(window.form.isVisible(), !p.closes);
    EXPECT_EQ(window.platform.dialogs.size(), p.dialog ? 1u : 0u);
    EXPECT_EQ(window.edit("Edit1").text(), "in");
    EXPECT_EQ(window.romSize().currentText(), "256k");
}

INSTANTIATE_TEST_SUITE_P(Keys, Shortcut, ::testing::ValuesIn(kShortcuts), pelrec::testing::rowName);

// The letter each caption underlines is the key Alt goes with, and the style
// draws the underline whether or not Alt is held.
struct Mnemonic {
    const char* name;
    Qt::Key key;
};

// Each key is the one that a Shortcut row presses with Alt to reach or click the same control.
const Mnemonic kMnemonics[] = {
    {"Label2", Qt::Key_I},    {"Label5", Qt::Key_R},    {"Label3", Qt::Key_O},
    {"GroupBox1", Qt::Key_F}, {"GroupBox2", Qt::Key_T}, {"Button5", Qt::Key_C},
    {"Button2", Qt::Key_Q},
};

// The caption text with its mnemonic mark still in it, unlike captionOf.
QString markedCaption(const QWidget& widget) {
    if (auto* label = qobject_cast<const QLabel*>(&widget)) return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(&widget)) return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(&widget)) return group->title();
    return {};
}

// The three classes are unrelated, so at most one cast succeeds, and any other widget is left as
// it is.
void setMarkedCaption(QWidget& widget, const QString& caption) {
    if (auto* label = qobject_cast<QLabel*>(&widget)) label->setText(caption);
    if (auto* button = qobject_cast<QAbstractButton*>(&widget)) button->setText(caption);
    if (auto* group = qobject_cast<QGroupBox*>(&widget)) group->setTitle(caption);
}

TEST(Mnemonics, EachCaptionUnderlinesTheLetterOfItsKey) {
    Window window;
    window.form.show();
    for (const Mnemonic& m : kMnemonics) {
        QWidget& widget = window.widget(m.name);
        const QString marked = markedCaption(widget);
        // QKeySequence::mnemonic reads the letter after '&' and returns it with Alt, so Label2's
        // caption must mark its I.
        EXPECT_EQ(QKeySequence::mnemonic(marked), QKeySequence(Qt::ALT | m.key)) << m.name;
        // A hint of 1 makes the style underline mnemonics at all times, not only while Alt is held
        // down.
        EXPECT_EQ(widget.style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, &widget), 1)
            << m.name;
        // The same caption unmarked draws differently: by its underline.
        const QImage underlined = widget.grab().toImage();
        // Setting the caption without its mark and grabbing again must change the picture. The
        // marked caption is then put back so the window stays as designed.
        setMarkedCaption(widget, shownCaption(marked));
        EXPECT_NE(widget.grab().toImage(), underlined) << m.name;
        setMarkedCaption(widget, marked);
    }
}

// An edit box that gets the focus other than by a click selects its text, so
// that typing replaces it: at start-up, and from Tab, Shift+Tab and Alt keys.
struct Entry {
    const char* name;
    const char* from; // where the focus is first; none: the window just shown
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* box;      // the box the focus comes to
    const char* selected; // all of its text
};

// clang-format off
const Entry kEntries[] = {
    {.name = "AtStartUp", .from = nullptr, .key = Qt::Key_unknown, .modifiers = Qt::NoModifier, .box = "Edit1", .selected = "in"},
    {.name = "ByTabToTheOutputBox", .from = "Edit1", .key = Qt::Key_Tab, .modifiers = Qt::NoModifier, .box = "Edit2", .selected = "out.hex"},
    {.name = "ByShiftTabToTheInputBox", .from = "Edit2", .key = Qt::Key_Backtab, .modifiers = Qt::ShiftModifier, .box = "Edit1", .selected = "in"},
    {.name = "ByAltIToTheInputBox", .from = "Edit2", .key = Qt::Key_I, .modifiers = Qt::AltModifier, .box = "Edit1", .selected = "in"},
    {.name = "ByAltOToTheOutputBox", .from = "Edit1", .key = Qt::Key_O, .modifiers = Qt::AltModifier, .box = "Edit2", .selected = "out.hex"},
    {.name = "ByAltRToTheRomSizeBox", .from = "Edit1", .key = Qt::Key_R, .modifiers = Qt::AltModifier, .box = "ComboBox1", .selected = "256k"},
};
// clang-format on

class EditBox : public ::testing::TestWithParam<Entry> {
  protected:
    Window window;
};

// Precondition: box is either an editable QComboBox, whose line edit is returned, or a QLineEdit.
QLineEdit& lineOf(QWidget& box) {
    if (auto* combo = qobject_cast<QComboBox*>(&box)) return *combo->lineEdit();
    return *qobject_cast<QLineEdit*>(&box);
}

TEST_P(EditBox, SelectsItsTextAsItGetsTheFocusSoTypingReplacesIt) {
    const Entry& e = GetParam();
    window.edit("Edit2").setText("out.hex");
    window.form.show();
    QApplication::setActiveWindow(&window.form);
    if (e.from) {
        QWidget& from = window.widget(e.from);
        // Focusing by mouse reason and clearing the selection ensure that any selection seen
        // afterwards comes only from the key's arrival.
        from.setFocus(Qt::MouseFocusReason);
        lineOf(from).deselect();
        // With no starting control, as in AtStartUp, no key is sent, and showing the window must
        // by itself focus Edit1 with "in" selected.
        QTest::keyClick(&from, e.key, e.modifiers);
    }
    QWidget& box = window.widget(e.box);
    // The selection checks mean nothing unless the expected box holds the focus.
    // ByAltRToTheRomSizeBox, for example, must reach ComboBox1 with "256k" selected in its line
    // edit, after which typing leaves "typed".
    ASSERT_EQ(QApplication::focusWidget(), &box);
    QLineEdit& line = lineOf(box);
    EXPECT_EQ(line.selectedText(), e.selected);
    QTest::keyClicks(QApplication::focusWidget(), "typed");
    EXPECT_EQ(line.text(), "typed");
}

INSTANTIATE_TEST_SUITE_P(Focus, EditBox, ::testing::ValuesIn(kEntries), pelrec::testing::rowName);

// A click places the cursor, and the window that only gets the focus back
// leaves the box as it was.
TEST(EditBox, KeepsItsCursorOnAClickAndWhenTheWindowComesBack) {
    Window window;
    window.form.show();
    QApplication::setActiveWindow(&window.form);
    QLineEdit& input = window.edit("Edit1");
    ASSERT_EQ(QApplication::focusWidget(), &input);
    // Puts the cursor inside "in" with nothing selected, to see whether regaining the focus
    // changes either.
    input.setCursorPosition(1);
    QWidget other;
    other.show();
    // Another window taking the activation and handing it back must neither select the text nor
    // move the cursor.
    QApplication::setActiveWindow(&other);
    QApplication::setActiveWindow(&window.form);
    ASSERT_EQ(QApplication::focusWidget(), &input);
    EXPECT_FALSE(input.hasSelectedText());
    EXPECT_EQ(input.cursorPosition(), 1);

    QLineEdit& output = window.edit("Edit2");
    output.setText("out.hex");
    // Clicking near the left edge places the cursor and must not select "out.hex".
    QTest::mouseClick(&output, Qt::LeftButton, Qt::NoModifier, QPoint(4, output.height() / 2));
    ASSERT_EQ(QApplication::focusWidget(), &output);
    EXPECT_FALSE(output.hasSelectedText());
}

// What the ROM size box makes of a typed text by the time Convert reads it.
struct TypedRomSize {
    const char* name;
    const char* typed;
    const char* converted; // the text Convert passes on
};

// Completion follows the list order. "25" begins only 256k. "1" begins 16k, 128k and 1024k and
// becomes the first listed, 16k. An upper-case K is folded to the listed lower case. "2M" and "64
// k" begin no listed size and pass through as typed.
const TypedRomSize kTypedRomSizes[] = {
    {.name = "AListedSize", .typed = "64k", .converted = "64k"},
    {.name = "UpperCase", .typed = "256K", .converted = "256k"},
    {.name = "UpperCaseOfTheLongest", .typed = "1024K", .converted = "1024k"},
    {.name = "TheStartOfASize", .typed = "25", .converted = "256k"},
    {.name = "TheStartOfSeveral", .typed = "1", .converted = "16k"},
    {.name = "NoSizeBeginsSo", .typed = "2M", .converted = "2M"},
    {.name = "ABlankInside", .typed = "64 k", .converted = "64 k"},
};

class RomSizeBox : public ::testing::TestWithParam<TypedRomSize> {
  protected:
    Window window;
};

TEST_P(RomSizeBox, CompletesTheTypedTextBeforeConvertReadsIt) {
    const TypedRomSize& r = GetParam();
    // Edit1 keeps its designed "in", so this file is the input. With the default Intel HEX output,
    // the name "out" gains .hex, which is the file read below.
    writeFile("in", "\x01\x02");
    window.edit("Edit2").setText("out");
    window.form.show();
    QApplication::setActiveWindow(&window.form);
    window.romSize().setFocus();
    QLineEdit& line = *window.romSize().lineEdit();
    // Ctrl+A selects "256k" so that the typed text replaces it.
    QTest::keyClick(&line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&line, r.typed);
    // Alt+C presses Convert while the focus is still in the box, so the completion must happen
    // before Convert reads the size.
    QTest::keyClick(&line, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(window.romSize().currentText(), r.converted);
    EXPECT_EQ(window.platform.boxes, std::vector<Box>{kConverted});
    // The reference is b2h run directly on the same input with the expected size text; the
    // window's output must equal it.
    b2h("in", "reference.hex", r.converted);
    EXPECT_EQ(readFile("out.hex"), readFile("reference.hex"));
}

INSTANTIATE_TEST_SUITE_P(Typed, RomSizeBox, ::testing::ValuesIn(kTypedRomSizes),
                         pelrec::testing::rowName);

TEST(RomSizeBox, HelpTellsWhatTheBoxDoes) {
    QTextDocument help;
    // PELGRIN_BUILT_HELP, like PELGRIN_SCREENSHOT below, is a path the build supplies. The help's
    // HTML is reduced to plain text so that only its wording is compared.
    help.setHtml(QString::fromStdString(readFile(PELGRIN_BUILT_HELP)));
    EXPECT_TRUE(help.toPlainText().contains(
        "The box completes what you type from its list, in either case: \"25\" becomes 256k as "
        "you type, and \"256K\" becomes 256k when you leave the box or press Convert. Text that "
        "no size in the list begins with, such as \"2M\" or \"64 k\", stays as typed and means "
        "1024k."))
        << help.toPlainText().toStdString();
}

// The window as a person would see it, for a look without a display.
TEST(Form1, LeavesAScreenshotInTheBuildFolder) {
    Window window;
    window.form.show();
    // grab paints the shown form into a pixmap, which is saved as PNG; the test fails only if the
    // save fails.
    EXPECT_TRUE(window.form.grab().save(PELGRIN_SCREENSHOT, "PNG"));
}

} // namespace
