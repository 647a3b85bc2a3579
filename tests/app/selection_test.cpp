// SPDX-License-Identifier: MIT
#include "rows.h"
#include "window.h"

#include <gtest/gtest.h>

namespace {

// One row per picked input name: the path the scripted user chooses, the "from" button checked
// before the pick, and the one expected checked after it.
struct Pick {
    const char* name;
    const char* picked;
    const char* fromBefore;
    const char* fromAfter;
};

using pelrec::testing::operator<<;

// Only the first three rows move the "from" button, each to a different one, so a handler that
// ignored the name would fail them; the remaining rows, an upper-case extension, a dot in the
// directory, two extensions and none, must leave Radiofmot checked.
const Pick kPicks[] = {
    {"BinaryExtension", "/rom/data.bin", "Radiofmot", "Radiofbin"},
    {"IntelHexExtension", "/rom/data.hex", "Radiofbin", "Radiofhex"},
    {"MotorolaExtension", "/rom/data.mot", "Radiofhex", "Radiofmot"},
    {"UpperCaseExtension", "/rom/data.HEX", "Radiofmot", "Radiofmot"},
    {"DottedDirectory", "/rom.old/data.hex", "Radiofmot", "Radiofmot"},
    {"TwoExtensions", "/rom/data.hex.bak", "Radiofmot", "Radiofmot"},
    {"NoExtension", "/rom/data", "Radiofmot", "Radiofmot"},
};

class PickInput : public ::testing::TestWithParam<Pick> {
  protected:
    Window window;
};

TEST_P(PickInput, TakesTheNameAndItsFormatIfTheWholeRestIsAKnownExtension) {
    const Pick& pick = GetParam();
    // Setting the starting button first makes a change, or the lack of one, visible after the
    // pick.
    window.radio(pick.fromBefore).setChecked(true);
    window.platform.choose(pick.picked);
    // Button3Click is the input "..." button; it shows the open dialog and consumes the one answer
    // queued above.
    window.form.Button3Click();
    ASSERT_EQ(window.platform.dialogs.size(), 1u);
    EXPECT_EQ(window.platform.dialogs[0].kind, FileDialog::Kind::Open);
    // The input dialog always opens with the first filter and "*" as its default extension,
    // whatever "from" button is checked.
    EXPECT_EQ(window.platform.dialogs[0].filterIndex, 1);
    EXPECT_EQ(window.platform.dialogs[0].defaultExt, "*");
    EXPECT_EQ(window.edit("Edit1").text(), pick.picked);
    EXPECT_TRUE(window.radio(pick.fromAfter).isChecked());
}

// rowName turns each row's name field into the test's name.
INSTANTIATE_TEST_SUITE_P(Names, PickInput, ::testing::ValuesIn(kPicks), pelrec::testing::rowName);

// Picking a .mot name also leaves the save dialog as clicking Radiofmot does: filter 4 and
// extension "mot", the values the Radiofmot row of kFormatButtons expects.
TEST(PickInput, RunsTheFormatHandlerOfThePickedFormat) {
    Window window;
    window.platform.choose("/rom/data.mot");
    window.form.Button3Click();
    EXPECT_EQ(window.form.SaveDialog1.FilterIndex, 4);
    EXPECT_EQ(window.form.SaveDialog1.DefaultExt, "mot");
}

// Both buttons are cancelled in turn; Edit1 keeps its designed text "in", Edit2 keeps what the
// test typed, and the default Radiofbin stays checked.
TEST(PickFiles, CancellingChangesNeitherBox) {
    Window window;
    window.edit("Edit2").setText("out.hex");
    window.platform.cancel();
    window.form.Button3Click();
    window.platform.cancel();
    window.form.Button4Click();
    EXPECT_EQ(window.edit("Edit1").text(), "in");
    EXPECT_EQ(window.edit("Edit2").text(), "out.hex");
    EXPECT_TRUE(window.radio("Radiofbin").isChecked());
}

// The output button reuses the open dialog, starting it at Edit2's name with the "to" format's
// filter and extension; the picked .bin name replaces Edit2 but does not move the "to" button off
// Radiomot.
TEST(PickOutput, OpensTheOpenDialogAtTheOutputNameWithTheToFormat) {
    Window window;
    window.radio("Radiomot").setChecked(true);
    window.edit("Edit2").setText("out.hex");
    window.platform.choose("/rom/new.bin");
    window.form.Button4Click();
    ASSERT_EQ(window.platform.dialogs.size(), 1u);
    const DialogShown& shown = window.platform.dialogs[0];
    EXPECT_EQ(shown.kind, FileDialog::Kind::Open);
    EXPECT_EQ(shown.fileName, "out.hex");
    EXPECT_EQ(shown.filterIndex, 4);
    EXPECT_EQ(shown.defaultExt, "mot");
    EXPECT_EQ(window.form.SaveDialog1.FilterIndex, 4);
    EXPECT_EQ(window.form.SaveDialog1.DefaultExt, "mot");
    EXPECT_EQ(window.edit("Edit2").text(), "/rom/new.bin");
    EXPECT_TRUE(window.radio("Radiomot").isChecked());
}

// Both "..." buttons share one open dialog, so its name carries over.
TEST(PickInput, OpensWithTheNameTheOutputButtonLeft) {
    // The output dialog is cancelled and the input dialog then opens with the output's name, yet
    // the filter index goes back to 1.
    Window window;
    window.edit("Edit2").setText("out.mot");
    window.platform.cancel();
    window.form.Button4Click();
    window.platform.cancel();
    window.form.Button3Click();
    ASSERT_EQ(window.platform.dialogs.size(), 2u);
    EXPECT_EQ(window.platform.dialogs[1].fileName, "out.mot");
    EXPECT_EQ(window.platform.dialogs[1].filterIndex, 1);
}

// One row per format button and the save dialog settings its click must leave.
struct FormatButton {
    const char* button;
    const char* other; // checked first, so that the button becomes checked
    int filterIndex;
    const char* extension;
};

void PrintTo(const FormatButton& b, std::ostream* os) {
    *os << b.button;
}

// Filter indices run 2, 3, 4 for bin, hex and mot; a "from" button and its "to" counterpart expect
// the same index and extension.
const FormatButton kFormatButtons[] = {
    {"Radiofbin", "Radiofhex", 2, "bin"}, {"Radiobin", "Radiohex", 2, "bin"},
    {"Radiofhex", "Radiofmot", 3, "hex"}, {"Radiohex", "Radiomot", 3, "hex"},
    {"Radiofmot", "Radiofbin", 4, "mot"}, {"Radiomot", "Radiobin", 4, "mot"},
};

class FormatHandler : public ::testing::TestWithParam<FormatButton> {
  protected:
    Window window;
};

TEST_P(FormatHandler, PreparesTheSaveDialogWhenItsButtonIsClicked) {
    // Checking another button in the same group first unchecks the one under test, so the click
    // below checks it and fires its handler.
    window.radio(GetParam().other).setChecked(true);
    window.radio(GetParam().button).click();
    EXPECT_EQ(window.form.SaveDialog1.FilterIndex, GetParam().filterIndex);
    EXPECT_EQ(window.form.SaveDialog1.DefaultExt, GetParam().extension);
}

// Names each instance by its button, since FormatButton has no name field for rowName.
INSTANTIATE_TEST_SUITE_P(SixButtons, FormatHandler, ::testing::ValuesIn(kFormatButtons),
                         [](const auto& row) { return std::string(row.param.button); });

} // namespace
