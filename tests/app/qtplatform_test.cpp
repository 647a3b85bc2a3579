#include "qtplatform.h"
#include "scriptedplatform.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(NameFilters, KeepTheDescriptionsAndLetStarDotStarMatchEveryFile) {
    EXPECT_EQ(nameFilters("All File(*.*)|*.*|Binary File(*.bin)|*.bin|Intel Hex File(*.hex)|*.hex|"
                          "Motrola S File(*.mot)|*.mot"),
              QStringList({"All File(*.*) (*)", "Binary File(*.bin) (*.bin)",
                           "Intel Hex File(*.hex) (*.hex)", "Motrola S File(*.mot) (*.mot)"}));
    EXPECT_EQ(nameFilters("Records|*.hex;*.mot"), QStringList({"Records (*.hex *.mot)"}));
}

// The real help jump, with the boxes it shows recorded instead of shown.
class HelpPlatform : public QtPlatform {
  public:
    void messageBox(const QString& text, const QString& caption, MessageIcon icon) override {
        boxes.push_back({text, caption, icon, false});
    }
    std::vector<Box> boxes;
};

QStringList anchorsOf(const QTextDocument& document) {
    QStringList anchors;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            anchors << it.fragment().charFormat().anchorNames();
    }
    return anchors;
}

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
    writeFile("pelgrin.hlp", readFile(PELGRIN_BUILT_HELP));
    HelpPlatform platform;
    platform.HelpFile = "pelgrin.hlp";
    platform.helpJump("Index");
    EXPECT_TRUE(platform.boxes.empty());
    ASSERT_NE(platform.helpWindow(), nullptr);
    EXPECT_TRUE(platform.helpWindow()->isVisible());
    EXPECT_TRUE(anchorsOf(*platform.helpWindow()->document()).contains("Index"));
    // The heading is filled in from the project's version, as the caption is.
    EXPECT_TRUE(platform.helpWindow()->document()->toPlainText().startsWith("pelgrin Ver1.3\n"));
    EXPECT_FALSE(platform.helpWindow()->testAttribute(Qt::WA_QuitOnClose));
}

} // namespace

namespace {

// Runs `answer` on the modal widget the next call shows, once its event loop runs.
template <class Dialog, class Answer> void whenShown(Answer answer) {
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no modal " << Dialog::staticMetaObject.className();
            if (QWidget* other = QApplication::activeModalWidget()) other->close();
            return;
        }
        answer(*dialog);
    });
}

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
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_TRUE(dialog.selectedNameFilter().startsWith("Intel Hex File(*.hex)"));
        EXPECT_EQ(dialog.defaultSuffix(), "hex");
        dialog.selectNameFilter("Binary File(*.bin) (*.bin)");
        dialog.selectFile("chosen");
        static_cast<QDialog&>(dialog).accept(); // as the Save button does
    });
    ASSERT_TRUE(save.Execute());
    EXPECT_EQ(save.FileName, QDir::current().absoluteFilePath("chosen.hex"));
    EXPECT_EQ(save.FilterIndex, 2);
}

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

struct ShownBox {
    QString text;
    QString title;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality;
    bool owned;
};

template <class Show> ShownBox boxShownBy(Show show) {
    ShownBox shown{};
    whenShown<QMessageBox>([&shown](QMessageBox& box) {
        shown = {box.text(),           box.windowTitle(),
                 box.icon(),           box.standardButtons(),
                 box.windowModality(), box.parentWidget() != nullptr};
        box.accept();
    });
    show();
    return shown;
}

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
