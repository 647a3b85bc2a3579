// SPDX-License-Identifier: MIT
#include "Unit1.h"
#include "qtplatform.h"
#include "rows.h"
#include "scriptedplatform.h"
#include "startup.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The expected lists show the conversion: the string splits at "|" into description and pattern
// pairs, and each becomes "description (pattern)". "*.*" turns into "*" so that files without an
// extension match too, as in "All File(*.*) (*)".
TEST(NameFilters, KeepTheDescriptionsAndLetStarDotStarMatchEveryFile) {
    EXPECT_EQ(nameFilters("All File(*.*)|*.*|Binary File(*.bin)|*.bin|Intel Hex File(*.hex)|*.hex|"
                          "Motrola S File(*.mot)|*.mot"),
              QStringList({"All File(*.*) (*)", "Binary File(*.bin) (*.bin)",
                           "Intel Hex File(*.hex) (*.hex)", "Motrola S File(*.mot) (*.mot)"}));
    // A pattern list split by ";" becomes one space-separated pattern, so "Records|*.hex;*.mot"
    // gives the single filter "Records (*.hex *.mot)".
    EXPECT_EQ(nameFilters("Records|*.hex;*.mot"), QStringList({"Records (*.hex *.mot)"}));
}

// The real help jump, with the boxes it shows recorded instead of shown.
class HelpPlatform : public QtPlatform {
  public:
    // Each box is recorded instead of shown, with the Box's fourth field set to false, so a test
    // can read the text, caption and icon without a modal dialog waiting for a click.
    void messageBox(const QString& text, const QString& caption, MessageIcon icon) override {
        boxes.push_back({text, caption, icon, false});
    }
    // Boxes in the order the platform asked for them.
    std::vector<Box> boxes;
};

// Gathers the anchor names of every fragment in every block, so a test can check that a jump
// target such as "Index" exists in the loaded help.
QStringList anchorsOf(const QTextDocument& document) {
    QStringList anchors;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            anchors << it.fragment().charFormat().anchorNames();
    }
    return anchors;
}

// The temporary directory holds no help file, so the jump is expected to warn once, naming the
// file, and to open no help window.
TEST(HelpJump, SaysSoWhenTheHelpFileIsMissing) {
    TempCurrentDir cwd;
    HelpPlatform platform;
    platform.HelpFile = "pelgrin.hlp";
    platform.helpJump("Index");
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_TRUE(platform.boxes[0].text.contains("pelgrin.hlp"));
    EXPECT_EQ(platform.boxes[0].icon, MessageIcon::Warning);
    EXPECT_EQ(platform.helpWindow(), nullptr);
}

TEST(HelpJump, ShowsOurHelpFileFromTheCurrentDirectoryAtItsIndex) {
    TempCurrentDir cwd;
    // The built help is copied into the current directory under the name the jump is expected to
    // look for.
    writeFile("pelgrin.hlp", readFile(PELGRIN_BUILT_HELP));
    HelpPlatform platform;
    setUpApplication(platform);
    platform.helpJump("Index");
    EXPECT_TRUE(platform.boxes.empty());
    ASSERT_NE(platform.helpWindow(), nullptr);
    EXPECT_TRUE(platform.helpWindow()->isVisible());
    EXPECT_EQ(platform.helpWindow()->windowTitle(), "pelgrin Ver1.3 Help");
    EXPECT_TRUE(anchorsOf(*platform.helpWindow()->document()).contains("Index"));
    // The heading is filled in from the project's version, as the caption is.
    EXPECT_TRUE(platform.helpWindow()->document()->toPlainText().startsWith("pelgrin Ver1.3\n"));
    // Closing the help window must not quit the application, even when it is the last visible
    // window.
    EXPECT_FALSE(platform.helpWindow()->testAttribute(Qt::WA_QuitOnClose));
}

} // namespace

namespace {

// Runs `answer` on the modal widget the next call shows, once its event loop runs.
template <class Dialog, class Answer> void whenShown(Answer answer) {
    // A zero timeout runs the lambda once the event loop turns, which is the loop the modal call
    // starts. The lambda therefore finds the dialog that call opened. `answer` is captured by
    // value because it runs after whenShown has returned.
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // When the wrong modal widget or none is up, the failure is recorded and any modal widget
        // is closed, so the blocking call returns instead of hanging the test.
        if (!dialog) {
            ADD_FAILURE() << "no modal " << Dialog::staticMetaObject.className();
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        answer(*dialog);
    });
}

// FilterIndex counts from 1: 3 selects the third pair, "Intel Hex File". After the Binary filter
// is chosen it reads back as 2. The typed name "chosen" gets the DefaultExt suffix, not the
// filter's, so it becomes the absolute path of "chosen.hex".
TEST(QtFileDialog, OpensWithTheComponentsSettingsAndReturnsTheChoice) {
    TempCurrentDir cwd;
    QtPlatform platform;
    FileDialog save(platform, FileDialog::Kind::Save,
                    "All File(*.*)|*.*|Binary File(*.bin)|*.bin|Intel Hex File(*.hex)|*.hex");
    save.FileName = "in.hex";
    save.FilterIndex = 3;
    save.DefaultExt = "hex";
    whenShown<QFileDialog>([](QFileDialog& dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
        // No second question about overwriting an existing file.
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_TRUE(dialog.selectedNameFilter().startsWith("Intel Hex File(*.hex)"));
        EXPECT_EQ(dialog.defaultSuffix(), "hex");
        dialog.selectNameFilter("Binary File(*.bin) (*.bin)");
        dialog.selectFile("chosen");
        // QFileDialog declares accept protected, so the call goes through QDialog&. It still
        // dispatches to QFileDialog's override.
        static_cast<QDialog&>(dialog).accept(); // as the Save button does
    });
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName, QDir::current().absoluteFilePath("chosen.hex"));
    EXPECT_EQ(save.FilterIndex, 2);
}

// DefaultExt "*" must give the dialog no default suffix. A rejected dialog makes Execute return
// false and leaves FileName as it was.
TEST(QtFileDialog, AddsNoExtensionForStarAndReportsACancel) {
    TempCurrentDir cwd;
    QtPlatform platform;
    FileDialog open(platform, FileDialog::Kind::Open, "All File(*.*)|*.*");
    open.FileName = "out.mot";
    open.DefaultExt = "*";
    whenShown<QFileDialog>([](QFileDialog& dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.fileMode(), QFileDialog::AnyFile);
        EXPECT_EQ(dialog.defaultSuffix(), "");
        dialog.reject();
    });
    EXPECT_FALSE(open.Execute());
    EXPECT_EQ(open.FileName, "out.mot");
}

// What a shown QMessageBox looked like; owned is true when the box had a parent widget.
struct ShownBox {
    QString text;
    QString title;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality;
    bool owned;
};

template <class Show> ShownBox boxShownBy(Show show) {
    // Value-initialised, so a box that never appears leaves empty texts and owned false.
    ShownBox shown{};
    // Captured by reference; the timer fires inside show()'s modal loop, before boxShownBy
    // returns.
    whenShown<QMessageBox>([&shown](QMessageBox& box) {
        shown = {box.text(),           box.windowTitle(),
                 box.icon(),           box.standardButtons(),
                 box.windowModality(), box.parentWidget() != nullptr};
        box.accept();
    });
    show();
    return shown;
}

// The active owner gives messageBox a window to parent the box on. systemMessageBox is expected to
// stay unowned even so.
TEST(QtMessageBox, ShowsTheTextCaptionAndIconWithOneOkButton) {
    QtPlatform platform;
    QWidget owner;
    owner.show();
    owner.activateWindow();
    QApplication::setActiveWindow(&owner);
    const ShownBox warning =
        boxShownBy([&] { platform.messageBox("Error!", "Finish", MessageIcon::Warning); });
    EXPECT_EQ(warning.text, "Error!");
    EXPECT_EQ(warning.title, "Finish");
    EXPECT_EQ(warning.icon, QMessageBox::Warning);
    EXPECT_EQ(warning.buttons, QMessageBox::Ok);
    // The box blocks input to every window of the application, not just its owner.
    EXPECT_EQ(warning.modality, Qt::ApplicationModal);
    EXPECT_TRUE(warning.owned);

    const ShownBox plain =
        boxShownBy([&] { platform.messageBox("Converted!", "Finish", MessageIcon::None); });
    EXPECT_EQ(plain.icon, QMessageBox::NoIcon);

    const ShownBox system =
        boxShownBy([&] { platform.systemMessageBox("Temp file Error.", "Error"); });
    EXPECT_EQ(system.text, "Temp file Error.");
    EXPECT_EQ(system.title, "Error");
    EXPECT_EQ(system.icon, QMessageBox::NoIcon);
    EXPECT_EQ(system.buttons, QMessageBox::Ok);
    EXPECT_FALSE(system.owned);
}

} // namespace

namespace {

// Qt appends a display name, once set, to every window's caption but the one
// that already ends with it.
TEST(StartUp, SetsNoDisplayNameForQtToAppendToCaptions) {
    // When no display name is set, Qt returns the application name, so this equality shows that
    // none was set.
    QtPlatform platform;
    setUpApplication(platform);
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_EQ(platform.Title, "pelgrin Ver1.3");
}

// One icon in the dock: the window's class (on X11 the application's name) and
// its desktop file name are the entry's name and StartupWMClass.
TEST(StartUp, NamesTheWindowAfterItsDesktopEntry) {
    QtPlatform platform;
    setUpApplication(platform);
    QFile entry(PELGRIN_DESKTOP_ENTRY);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The newlines on both sides make the key match a whole line of the entry.
    EXPECT_TRUE(text.contains("\nStartupWMClass=org.pelgrin.pelgrin\n"));
    // completeBaseName strips only the last suffix, so "org.pelgrin.pelgrin.desktop" keeps its
    // inner dots.
    EXPECT_EQ(QFileInfo(entry).completeBaseName(), "org.pelgrin.pelgrin");
    EXPECT_EQ(QCoreApplication::applicationName(), "org.pelgrin.pelgrin");
    EXPECT_EQ(QGuiApplication::desktopFileName(), "org.pelgrin.pelgrin");
}

struct Caption {
    const char* name;
    const char* text;
    const char* caption;
    bool system;
};

using pelrec::testing::operator<<;

// system selects systemMessageBox in BoxCaption. FitsOnScreen.TheBoxes sends every row through
// messageBox with a warning icon, whatever this flag says.
const Caption kCaptions[] = {
    {"Converted", "Converted!", "Finish", false},
    {"Failed", "Error!", "Finish", false},
    {"Refused", "Cannot convert!", "Checkbutton Error", false},
    {"TempFile", "Temp file Error.", "Error", true},
};

class BoxCaption : public ::testing::TestWithParam<Caption> {};

// Each row's box must carry its caption unchanged and be wide enough to show it in the title bar.
TEST_P(BoxCaption, IsExactlyTheCaptionAndFitsInTheTitleBar) {
    const Caption& c = GetParam();
    QtPlatform platform;
    QString title;
    int width = 0;
    whenShown<QMessageBox>([&](QMessageBox& box) {
        title = box.windowTitle();
        width = box.width();
        box.accept();
    });
    if (c.system)
        platform.systemMessageBox(c.text, c.caption);
    else
        platform.messageBox(c.text, c.caption, MessageIcon::None);
    EXPECT_EQ(title, c.caption);
    // The caption's text, a window icon and three buttons of the usual size.
    const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::TitleFont));
    // The caption's advance in the title font, plus four 24-pixel allowances for the icon and
    // three title-bar buttons.
    EXPECT_GE(width, metrics.horizontalAdvance(c.caption) + 4 * 24);
}

INSTANTIATE_TEST_SUITE_P(Boxes, BoxCaption, ::testing::ValuesIn(kCaptions),
                         pelrec::testing::rowName);

// One case for placeBeside. An empty keep means no controls have to stay uncovered.
struct Placement {
    const char* name;
    QRect window;    // the main window's frame
    QRect area;      // the room on the screen
    QRect keep = {}; // controls to keep in view
    QRect help;
};

// Screen areas, in logical pixels, for the placement rows.
const QRect kWide(0, 0, 1280, 800);
const QRect kSmall(0, 0, 800, 600);
// 1280 x 800 at QT_SCALE_FACTOR=3.
const QRect kTiny(0, 0, 426, 266);
// 1280 x 800 at QT_SCALE_FACTOR=2, a window in its middle and its Convert and Quit.
const QRect kScaled(0, 0, 624, 360);
// A 431 x 215 frame centred in kScaled, and the area its Convert and Quit buttons cover.
const QRect kCentred(96, 72, 431, 215);
const QRect kConvertAndQuit(376, 259, 137, 25);

// clang-format off
const Placement kPlacements[] = {
    {.name = "RightOfTheWindow", .window = {20, 20, 431, 215}, .area = kWide, .help = {459, 20, 560, 480}},
    {.name = "LeftOfAWindowAtTheRightEdge", .window = {820, 20, 431, 215}, .area = kWide, .help = {252, 20, 560, 480}},
    {.name = "NarrowedToTheRoomOnTheRight", .window = {400, 20, 431, 215}, .area = kWide, .help = {839, 20, 441, 480}},
    {.name = "BelowWhenNeitherSideHasRoom", .window = {200, 100, 431, 215}, .area = kSmall, .help = {200, 323, 560, 277}},
    {.name = "AboveAWindowAtTheBottom", .window = {200, 380, 431, 215}, .area = kSmall, .help = {200, 0, 560, 372}},
    {.name = "LoweredOntoTheScreen", .window = {20, 500, 431, 215}, .area = kWide, .help = {459, 320, 560, 480}},
    {.name = "BesideEvenWithButtonsToKeep", .window = {20, 20, 431, 215}, .area = kWide, .keep = {300, 207, 137, 25}, .help = {459, 20, 560, 480}},
    // Left of the buttons covers less of the window than above them.
    {.name = "ClearOfConvertAndQuitWhereNoSideHasRoom", .window = kCentred, .area = kScaled, .keep = kConvertAndQuit, .help = {0, 0, 368, 360}},
    {.name = "OnTheScreenWhenNothingElseFits", .window = {0, 0, 431, 215}, .area = kTiny, .help = {0, 0, 426, 266}},
    {.name = "OverTheButtonsWhenNothingClearOfThemIsReadable", .window = {0, 0, 431, 215}, .area = kTiny, .keep = {280, 187, 137, 25}, .help = {0, 0, 426, 266}},
};
// clang-format on

class HelpPlacement : public ::testing::TestWithParam<Placement> {};

// Each row fixes the exact rectangle, and the result must also lie wholly within the area.
TEST_P(HelpPlacement, LeavesTheMainWindowOrItsButtonsInViewWhenTheScreenHasRoom) {
    const Placement& p = GetParam();
    // The help asks for 560 x 480. The rows expect an 8-pixel gap from the window. For example, a
    // frame at x 20 and width 431 ends at 451, so the help starts at 459. At x 400 it starts at
    // 839 and narrows to 441 to end at 1280. Below a window ending at y 315 it starts at 323 and
    // is 277 high.
    const QRect help = placeBeside(p.window, {560, 480}, p.area, p.keep);
    EXPECT_EQ(help, p.help);
    EXPECT_TRUE(p.area.contains(help));
}

INSTANTIATE_TEST_SUITE_P(Screens, HelpPlacement, ::testing::ValuesIn(kPlacements),
                         pelrec::testing::rowName);

// The real help, asked for from a window of the main window's size at the
// screen's top left.
struct HelpFromWindow {
    // Members are built before this body runs, and cwd is declared first. The help file is
    // therefore written into the temporary directory. The owner and platform are destroyed before
    // that directory is left.
    HelpFromWindow() {
        writeFile("pelgrin.hlp", readFile(PELGRIN_BUILT_HELP));
        setUpApplication(platform);
        // The main window's size, placed at the screen's top left and made active so the jump has
        // a window to open beside.
        owner.setFixedSize(423, 188);
        owner.move(0, 0);
        owner.show();
        QApplication::setActiveWindow(&owner);
        platform.helpJump("Index");
    }

    TempCurrentDir cwd;
    HelpPlatform platform;
    QWidget owner;
};

// The help frame and the asking window's frame must not overlap.
TEST(HelpJump, OpensBesideTheWindowItWasAskedFrom) {
    HelpFromWindow asked;
    ASSERT_NE(asked.platform.helpWindow(), nullptr);
    EXPECT_FALSE(
        asked.platform.helpWindow()->frameGeometry().intersects(asked.owner.frameGeometry()));
}

// The main window where a window manager may put it; run again on a screen of
// 1280 x 800 at a scale of 2 (a logical 640 x 400), where no side of the window
// has room for the help.
class HelpBesideTheForm : public ::testing::TestWithParam<QPoint> {};

TEST_P(HelpBesideTheForm, LeavesConvertAndQuitInViewAndIsReadable) {
    TempCurrentDir cwd;
    writeFile("pelgrin.hlp", readFile(PELGRIN_BUILT_HELP));
    HelpPlatform platform;
    setUpApplication(platform);
    TForm1 form(platform);
    // A null parameter puts the form at the centre of its screen's available area.
    const QRect screen = form.screen()->availableGeometry();
    const QPoint centred = screen.center() - QPoint(form.width() / 2, form.height() / 2);
    form.move(GetParam().isNull() ? centred : GetParam());
    form.show();
    QApplication::setActiveWindow(&form);
    // The click is expected to open the help, since helpWindow is checked next.
    form.Button1Click();
    const QTextBrowser* help = platform.helpWindow();
    ASSERT_NE(help, nullptr);
    // The two buttons named here must each stay uncovered by the help's frame.
    for (const char* name : {"Button5", "Button2"}) {
        const QWidget* button = form.findChild<QWidget*>(name);
        ASSERT_NE(button, nullptr);
        // The button's rectangle in screen coordinates, so it can be compared with the help's
        // frame.
        const QRect shown(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_FALSE(help->frameGeometry().intersects(shown)) << name;
    }
    // Even where it has to avoid the buttons, the help must keep at least 320 x 200.
    EXPECT_GE(help->width(), 320);
    EXPECT_GE(help->height(), 200);
    EXPECT_TRUE(screen.contains(help->frameGeometry()));
}

// Null: centred on the screen.
INSTANTIATE_TEST_SUITE_P(Positions, HelpBesideTheForm,
                         ::testing::Values(QPoint(), QPoint(0, 0), QPoint(200, 180)));

// Escape is expected to hide only the help window and leave the asking window shown.
TEST(HelpJump, EscapeClosesTheHelpWindow) {
    HelpFromWindow asked;
    QTextBrowser* help = asked.platform.helpWindow();
    ASSERT_NE(help, nullptr);
    QApplication::setActiveWindow(help);
    QTest::keyClick(help, Qt::Key_Escape);
    EXPECT_FALSE(help->isVisible());
    EXPECT_TRUE(asked.owner.isVisible());
}

// Ctrl+Q ends the program from the help window as from the main one.
TEST(HelpJump, CtrlQInTheHelpWindowQuits) {
    TempCurrentDir cwd;
    writeFile("pelgrin.hlp", readFile(PELGRIN_BUILT_HELP));
    HelpPlatform platform;
    setUpApplication(platform);
    TForm1 form(platform);
    form.show();
    QApplication::setActiveWindow(&form);
    form.Button1Click();
    QTextBrowser* help = platform.helpWindow();
    ASSERT_NE(help, nullptr);
    QApplication::setActiveWindow(help);
    // Ctrl+Q, sent to the help window, must close the main form as well.
    QTest::keyClick(help, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(form.isVisible());
}

// Every dialog within the screen it opens on; run again in a small logical
// screen (QT_SCALE_FACTOR) by its own test.
bool onItsScreen(const QWidget& window) {
    // The available geometry leaves out screen space taken by panels. The frame geometry includes
    // the window's decorations, so the whole window must fit.
    return window.screen()->availableGeometry().contains(window.frameGeometry());
}

TEST(FitsOnScreen, TheFileDialogs) {
    TempCurrentDir cwd;
    QtPlatform platform;
    // Both the open and the save dialog are checked, each rejected once measured.
    for (const FileDialog::Kind kind : {FileDialog::Kind::Open, FileDialog::Kind::Save}) {
        FileDialog dialog(platform, kind, "All File(*.*)|*.*|Binary File(*.bin)|*.bin");
        bool fits = false;
        whenShown<QFileDialog>([&](QFileDialog& shown) {
            fits = onItsScreen(shown);
            shown.reject();
        });
        // The result is not needed; the dialog is rejected once its geometry is read.
        dialog.Execute();
        EXPECT_TRUE(fits) << (kind == FileDialog::Kind::Open ? "open" : "save");
    }
}

TEST(FitsOnScreen, TheBoxes) {
    QtPlatform platform;
    // Each caption's text goes through the warning box, whose icon adds to the box's size.
    for (const Caption& c : kCaptions) {
        bool fits = false;
        whenShown<QMessageBox>([&](QMessageBox& box) {
            fits = onItsScreen(box);
            box.accept();
        });
        platform.messageBox(c.text, c.caption, MessageIcon::Warning);
        EXPECT_TRUE(fits) << c.name;
    }
}

TEST(FitsOnScreen, TheHelpWindow) {
    HelpFromWindow asked;
    ASSERT_NE(asked.platform.helpWindow(), nullptr);
    // The help opened beside the asking window must also stay within the screen.
    EXPECT_TRUE(onItsScreen(*asked.platform.helpWindow()));
}

} // namespace
