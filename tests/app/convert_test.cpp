// SPDX-License-Identifier: MIT
#include "pelrec.h"
#include "rows.h"
#include "window.h"

#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Forty bytes of i * 7 for i from 0 to 39; products past the char range wrap, so the input holds
// both low and high byte values.
const std::string kBinary = [] {
    std::string bytes;
    for (int i = 0; i < 40; ++i) bytes += char(i * 7);
    return bytes;
}();
// One Intel Hex data record followed by the end-of-file record.
const std::string kIntelHex = ":0400100001020304E2\n:00000001FF\n";
// One S1 data record followed by an S9 end record.
const std::string kMotorola = "S1070010010203046E\nS9030000FC\n";

// What the library itself writes for the same input: the reference a
// conversion through the window must match byte for byte.
using Reference = std::function<void(const char* input, const char* output)>;

// One row per choice of input and output format: the radio buttons to check, the input text to
// write to in.dat, and the name the output box must show after "out" is typed.
struct Pair {
    const char* name;
    const char* from; // radio buttons
    const char* to;
    const std::string* input;
    const char* outputName;   // as settled from "out"
    Reference reference = {}; // none for a refused pair
};

using pelrec::testing::operator<<;

// clang-format off
const Pair kPairs[] = {
    {.name = "BinaryToBinary", .from = "Radiofbin", .to = "Radiobin", .input = &kBinary, .outputName = "out.bin"},
    {.name = "BinaryToIntelHex", .from = "Radiofbin", .to = "Radiohex", .input = &kBinary, .outputName = "out.hex", .reference = [](const char* in, const char* out) { b2h(in, out, "16k"); }},
    {.name = "BinaryToMotorola", .from = "Radiofbin", .to = "Radiomot", .input = &kBinary, .outputName = "out.mot", .reference = [](const char* in, const char* out) { b2h(in, "reference.hex", "16k"); h2m("reference.hex", out); }},
    {.name = "IntelHexToBinary", .from = "Radiofhex", .to = "Radiobin", .input = &kIntelHex, .outputName = "out.bin", .reference = [](const char* in, const char* out) { h2b(in, out, "16k"); }},
    {.name = "IntelHexToIntelHex", .from = "Radiofhex", .to = "Radiohex", .input = &kIntelHex, .outputName = "out.hex"},
    {.name = "IntelHexToMotorola", .from = "Radiofhex", .to = "Radiomot", .input = &kIntelHex, .outputName = "out.mot", .reference = [](const char* in, const char* out) { h2m(in, out); }},
    {.name = "MotorolaToBinary", .from = "Radiofmot", .to = "Radiobin", .input = &kMotorola, .outputName = "out.bin", .reference = [](const char* in, const char* out) { m2h(in, "reference.hex"); h2b("reference.hex", out, "16k"); }},
    {.name = "MotorolaToIntelHex", .from = "Radiofmot", .to = "Radiohex", .input = &kMotorola, .outputName = "out.hex", .reference = [](const char* in, const char* out) { m2h(in, out); }},
    {.name = "MotorolaToMotorola", .from = "Radiofmot", .to = "Radiomot", .input = &kMotorola, .outputName = "out.mot"},
};
// clang-format on

class Converting : public ::testing::Test {
  protected:
    // A new Window is made for each test, so nothing a test records carries over into the next.
    Window window;

    // Presses the convert button by calling the form's Button5Click handler directly.
    void convert() { window.form.Button5Click(); }
};

class Convert : public Converting, public ::testing::WithParamInterface<Pair> {};

// For every pair, the typed "out" is settled to the target's extension, no file dialog is needed
// because a name was typed, and the temporary file is gone whatever the outcome.
TEST_P(Convert, RunsTheRoadOfThePairAndTellsTheOutcome) {
    const Pair& pair = GetParam();
    writeFile("in.dat", *pair.input);
    window.choose(pair.from, pair.to, "in.dat", "out");
    convert();

    EXPECT_EQ(window.edit("Edit2").text(), pair.outputName);
    EXPECT_TRUE(window.platform.dialogs.empty());
    EXPECT_FALSE(fileExists("pelgrin.tmp"));
    // The three same-format pairs carry no reference: they must show kCannotConvert and leave no
    // output file behind.
    if (!pair.reference) {
        EXPECT_EQ(window.platform.boxes, std::vector<Box>{kCannotConvert});
        EXPECT_FALSE(fileExists(pair.outputName));
        return;
    }
    EXPECT_EQ(window.platform.boxes, std::vector<Box>{kConverted});
    // The reference comes from direct library calls; the Motorola pairs go through an intermediate
    // reference.hex, as their rows show.
    pair.reference("in.dat", "reference.out");
    const std::string expected = readFile("reference.out");
    // Without this, both outputs being empty would pass as a match.
    EXPECT_GT(expected.size(), 0u);
    EXPECT_EQ(readFile(pair.outputName), expected);
}

// Nine instances, one per row of kPairs, each named by rowName.
INSTANTIATE_TEST_SUITE_P(NinePairs, Convert, ::testing::ValuesIn(kPairs), pelrec::testing::rowName);

struct OutputName {
    const char* name;
    const char* typed;
    const char* settled; // for "to" Binary
};

// The rows show the rule: only the last part of a path is searched for a dot (v1.2 stays),
// backslashes count as name characters, and at most ten characters from the first dot are removed
// before .bin is added. For example, out.abcdefghijk loses .abcdefghi and keeps jk, giving
// outjk.bin, while out.hex.bak loses all eight characters of .hex.bak.
const OutputName kOutputNames[] = {
    {"ReplacesTheExtension", "out.hex", "out.bin"},
    {"AppendsAMissingExtension", "out", "out.bin"},
    {"KeepsBackslashesAsPartOfTheName", "C:\\rom\\out.hex", "C:\\rom\\out.bin"},
    {"KeepsAParentDirectory", "../roms/out.hex", "../roms/out.bin"},
    {"KeepsTheCurrentDirectory", "./out.hex", "./out.bin"},
    {"KeepsADottedDirectory", "/home/u/v1.2/out.hex", "/home/u/v1.2/out.bin"},
    {"CutsTenCharactersFromTheFirstDot", "out.hex.bak", "out.bin"},
    {"KeepsWhatLiesBeyondTenCharacters", "out.abcdefghijk", "outjk.bin"},
    {"TakesBlanksAsAName", " ", " .bin"},
};

class SettleOutputName : public ::testing::TestWithParam<OutputName> {
  protected:
    Window window;
};

// Binary to Binary is refused, but only after the name has been settled.
TEST_P(SettleOutputName, FromTheOutputBox) {
    // Only the output format is chosen; the input format stays at its start-up choice, Binary, so
    // the pair is refused after the name is settled.
    window.radio("Radiobin").setChecked(true);
    window.edit("Edit2").setText(GetParam().typed);
    window.form.Button5Click();
    EXPECT_EQ(window.edit("Edit2").text(), GetParam().settled);
    // The settled name is also stored as the save dialog's FileName, although no dialog is shown.
    EXPECT_EQ(window.form.SaveDialog1.FileName, GetParam().settled);
    EXPECT_TRUE(window.platform.dialogs.empty());
    EXPECT_EQ(window.platform.boxes, std::vector<Box>{kCannotConvert});
}

TEST_P(SettleOutputName, FromTheInputBoxThroughTheSaveDialog) {
    window.radio("Radiobin").setChecked(true);
    // The name is typed into the input box with the output box left empty, so the output name is
    // derived from the input and offered in a save dialog.
    window.edit("Edit1").setText(GetParam().typed);
    // Queues the name the next file dialog will return.
    window.platform.choose("picked.bin");
    window.form.Button5Click();
    ASSERT_EQ(window.platform.dialogs.size(), 1u);
    const DialogShown& shown = window.platform.dialogs[0];
    EXPECT_EQ(shown.kind, FileDialog::Kind::Save);
    EXPECT_EQ(shown.fileName, GetParam().settled);
    // For a Binary output the dialog opens with filter index 2 and default extension bin.
    EXPECT_EQ(shown.filterIndex, 2);
    EXPECT_EQ(shown.defaultExt, "bin");
    // The name picked in the dialog, not the settled one, ends up in the output box.
    EXPECT_EQ(window.edit("Edit2").text(), "picked.bin");
    EXPECT_EQ(window.platform.boxes, std::vector<Box>{kCannotConvert});
}

INSTANTIATE_TEST_SUITE_P(Names, SettleOutputName, ::testing::ValuesIn(kOutputNames),
                         pelrec::testing::rowName);

// Nothing changed since start-up: the save dialog proposes in.hex with the Intel
// Hex filter, and the binary "in" converts at 256k into the chosen name.
TEST_F(Converting, AtStartUpAsksForTheOutputNameAndConvertsIn) {
    writeFile("in", kBinary);
    window.platform.choose("chosen.hex");
    convert();
    ASSERT_EQ(window.platform.dialogs.size(), 1u);
    EXPECT_EQ(window.platform.dialogs[0].fileName, "in.hex");
    EXPECT_EQ(window.platform.dialogs[0].filterIndex, 3);
    EXPECT_EQ(window.platform.dialogs[0].defaultExt, "hex");
    EXPECT_EQ(window.edit("Edit2").text(), "chosen.hex");
    EXPECT_EQ(window.platform.boxes, std::vector<Box>{kConverted});
    // The library's own output for the same input at 256k must match the chosen file byte for
    // byte.
    b2h("in", "reference.hex", "256k");
    EXPECT_EQ(readFile("chosen.hex"), readFile("reference.hex"));
}

TEST_F(Converting, GoesOnWithAnEmptyNameAfterACancelledSaveDialog) {
    writeFile("in", kBinary);
    // The next dialog is cancelled; the conversion still runs with an empty output name and ends
    // in the error box.
    window.platform.cancel();
    convert();
    EXPECT_EQ(window.edit("Edit2").text(), "");
    EXPECT_EQ(window.platform.boxes, std::vector<Box>{kError});
}

TEST_F(Converting, DeletesTheTemporaryFileOnlyAfterTheBoxIsDismissed) {
    writeFile("in.mot", kMotorola);
    window.choose("Radiofmot", "Radiobin", "in.mot", "out");
    convert();
    // The recorded order proves that the box is shown before the temporary file is deleted.
    EXPECT_EQ(window.platform.events,
              std::vector<std::string>({"box Converted!", "delete pelgrin.tmp"}));
    EXPECT_FALSE(fileExists("pelgrin.tmp"));
}

TEST_F(Converting, TellsAFailedDeletionInASystemBox) {
    writeFile("in.bin", kBinary);
    // Makes the fake platform's delete fail, which must add a second box after kConverted and
    // leave pelgrin.tmp on disk.
    window.platform.failDeletion = true;
    window.choose("Radiofbin", "Radiomot", "in.bin", "out");
    convert();
    EXPECT_EQ(window.platform.boxes, std::vector<Box>({kConverted, kTempFileError}));
    EXPECT_TRUE(fileExists("pelgrin.tmp"));
}

TEST_F(Converting, PassesTheRomSizeTextAsTyped) {
    writeFile("in.bin", std::string(20000, '\x55'));
    // 20000 bytes are converted with a size text the library does not know; the output must equal
    // the library's own at 1024k.
    window.choose("Radiofbin", "Radiohex", "in.bin", "out", "2M"); // anything unknown means 1024k
    convert();
    EXPECT_EQ(window.platform.boxes, std::vector<Box>{kConverted});
    b2h("in.bin", "reference.hex", "1024k");
    EXPECT_EQ(readFile("out.hex"), readFile("reference.hex"));
}

TEST_F(Converting, HandsNonAsciiNamesToTheLibrary) {
    writeFile(QString::fromUtf8("dätä.hex"), kIntelHex);
    window.choose("Radiofhex", "Radiomot", QString::fromUtf8("dätä.hex"),
                  QString::fromUtf8("ausgäbe"));
    convert();
    EXPECT_EQ(window.platform.boxes, std::vector<Box>{kConverted});
    // The reference is made from an ASCII-named copy of the same data, so only the names differ
    // between the two runs.
    writeFile("in.hex", kIntelHex);
    h2m("in.hex", "reference.mot");
    // The output name gets the .mot extension after its non-ASCII characters.
    EXPECT_EQ(readFile(QString::fromUtf8("ausgäbe.mot")), readFile("reference.mot"));
}

} // namespace
