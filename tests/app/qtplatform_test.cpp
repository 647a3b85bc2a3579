#include "qtplatform.h"
#include "scriptedplatform.h"

#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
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
    writeFile("pelgrin.hlp", readFile(PELGRIN_HELP_SOURCE));
    HelpPlatform platform;
    platform.HelpFile = "pelgrin.hlp";
    platform.helpJump("Index");
    EXPECT_TRUE(platform.boxes.empty());
    ASSERT_NE(platform.helpWindow(), nullptr);
    EXPECT_TRUE(platform.helpWindow()->isVisible());
    EXPECT_TRUE(anchorsOf(*platform.helpWindow()->document()).contains("Index"));
    EXPECT_FALSE(platform.helpWindow()->testAttribute(Qt::WA_QuitOnClose));
}

} // namespace
