// SPDX-License-Identifier: MIT
// The table of formats and the guess by the readers.
#include "formats/formats.h"
#include "formats/guess.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pelrec {
namespace {

using testing::operator<<;

struct ExtensionCase {
    const char* name;
    const char* path;
    std::optional<Format> format;
};

// The rows fix the rules of formatByExtension: the letters after the last dot of the last path
// component, in any case, looked up in the table. A dot only in a folder name, a name that begins
// with its only dot, and an empty extension give no format.
const ExtensionCase kExtensionCases[] = {
    {.name = "EachOfTheTable", .path = "a.bin", .format = Format::Binary},
    {.name = "AnotherOfTheTable", .path = "fw.s19", .format = Format::Motorola},
    {.name = "InAnyCase", .path = "FIRMWARE.IHEX", .format = Format::Intel},
    {.name = "TheLastDotCounts", .path = "fw.hex.bin", .format = Format::Binary},
    {.name = "InAFolder", .path = "out/v1.2/fw.mot", .format = Format::Motorola},
    {.name = "ElfOfTheTable", .path = "fw.axf", .format = Format::Elf},
    {.name = "NotOfTheTable", .path = "fw.txt", .format = std::nullopt},
    {.name = "None", .path = "firmware", .format = std::nullopt},
    {.name = "ADotInTheFolderOnly", .path = "v1.hex/firmware", .format = std::nullopt},
    {.name = "ADotThatBeginsTheName", .path = "dir/.hex", .format = std::nullopt},
    {.name = "AnEmptyOne", .path = "fw.", .format = std::nullopt},
};

class FormatByExtension : public ::testing::TestWithParam<ExtensionCase> {};

// The optional is compared whole, so the rows without a format check that none is returned.
TEST_P(FormatByExtension, IsTheTablesFormatForIt) {
    EXPECT_EQ(formatByExtension(GetParam().path), GetParam().format);
}

INSTANTIATE_TEST_SUITE_P(Names, FormatByExtension, ::testing::ValuesIn(kExtensionCases),
                         testing::rowName);

// formatByName matches names exactly, so 'mot' is found and 'MOT' is not, and extensions such as
// s19 are found by formatByExtension alone. extensionList joins a format's extensions, each with
// its dot, with single spaces. Intel records are read and written in text mode, S-records in
// binary mode.
TEST(Formats, AreNamedAndListedFromTheTable) {
    EXPECT_EQ(formatByName("mot"), Format::Motorola);
    EXPECT_EQ(formatByName("MOT"), std::nullopt);
    EXPECT_EQ(formatByName("s19"), std::nullopt); // an extension, not a name
    EXPECT_EQ(extensionList(Format::Intel), ".hex .ihx .ihex .mcs");
    EXPECT_STREQ(formatInfo(Format::Motorola).title, "Motorola S-records");
    EXPECT_EQ(readMode(Format::Intel), InputMode::Text);
    EXPECT_EQ(writeMode(Format::Intel), OutputMode::Text);
    EXPECT_EQ(readMode(Format::Motorola), InputMode::Binary);
    EXPECT_EQ(writeMode(Format::Motorola), OutputMode::Binary);
}

// head is the start of the input handed to textFormatOf; whole, true unless a row says otherwise,
// tells that head is the whole input, so its last line counts as complete even without a line end.
struct GuessCase {
    const char* name;
    std::string head;
    bool whole = true;
    std::optional<Format> format;
};

// The rows show the rule: lines no reader takes are passed over, a byte order mark is skipped, and
// the first record read without damage decides, even after a record with a wrong checksum; records
// with wrong checksums alone still give their format. Short records alone give none. The ELF row
// splits "\x7F" from "ELF" so the hex escape stops before 'E', and gives the length so the
// embedded NUL bytes stay in the string.
const GuessCase kGuessCases[] = {
    {.name = "IntelRecords", .head = ":0100000055AA\n:00000001FF\n", .format = Format::Intel},
    {.name = "SRecords", .head = "S00600004844521B\nS9030000FC\n", .format = Format::Motorola},
    {.name = "CrLfLines", .head = "\r\n:0100000055AA\r\n", .format = Format::Intel},
    {.name = "AfterAByteOrderMark",
     .head = "\xEF\xBB\xBFS107000001020304EE\n",
     .format = Format::Motorola},
    {.name = "PastADamagedFirstLine",
     .head = "x:0100000042BD\n:0100000055AA\n",
     .format = Format::Intel},
    {.name = "PastCommentsAndHeaders",
     .head = "; built by make\n# v1.2\nSEGMENT ROM\n:00000001FF\n",
     .format = Format::Intel},
    {.name = "TheFirstUndamagedRecordDecides",
     .head = "S9030000FC\n:00000001FF\n",
     .format = Format::Motorola},
    {.name = "AnUndamagedRecordBeforeOneWithAWrongChecksum",
     .head = ":0100000055AB\nS9030000FC\n",
     .format = Format::Motorola},
    {.name = "WrongChecksumsOnly", .head = ":0100000055AB\n:00000001FE\n", .format = Format::Intel},
    {.name = "ShortRecordsOnly", .head = ":01000000\nS107\n", .format = std::nullopt},
    // 'S' and a letter is a line the S-record reader reads, but no record of the format.
    {.name = "TextWhoseLinesBeginWithS", .head = "See below.\nSetup\n", .format = std::nullopt},
    {.name = "AReadme", .head = "README\n\nThis firmware: 1.2\n", .format = std::nullopt},
    {.name = "Binary",
     .head = std::string("\x7F"
                         "ELF\x02\x01\x01\0\0:\n",
                         12),
     .format = std::nullopt},
    {.name = "Nothing", .head = "", .format = std::nullopt},
    {.name = "ALastLineWithoutItsEnd", .head = "S9030000FC", .format = Format::Motorola},
    // Where the head ends inside the input, its last line may be cut short.
    {.name = "ALastLineCutShort", .head = "S9030000FC", .whole = false, .format = std::nullopt},
};

class Guess : public ::testing::TestWithParam<GuessCase> {};

// textFormatOf returns more than the format; only its format member is checked here.
TEST_P(Guess, IsTheFormatWhoseReaderTakesAnUndamagedRecord) {
    EXPECT_EQ(textFormatOf(GetParam().head, GetParam().whole).format, GetParam().format);
}

INSTANTIATE_TEST_SUITE_P(Heads, Guess, ::testing::ValuesIn(kGuessCases), testing::rowName);

} // namespace
} // namespace pelrec
