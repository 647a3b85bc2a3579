// SPDX-License-Identifier: MIT
// What the command adds to the image operations: option texts, each lane's
// ROM, the refusals with their statuses, and compare's report.
#include "cli/differences.h"
#include "cli/exits.h"
#include "cli/lanes.h"
#include "cli/swapandchecksum.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pelrec::cli {
namespace {

using pelrec::testing::operator<<;

// Builds an image holding the string's bytes from first onward. Embedded bytes such as 0xFF or
// 0x00 are kept, since the length comes from size() and not from a terminator.
Image imageOf(std::uint32_t first, const std::string& bytes) {
    Image image;
    image.put(first, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), {});
    return image;
}

// Each ChecksumTextCase row gives one --checksum text and what parseChecksum must read from it.
// The defaults say a parsed place is little-endian, at address 0 and with no range.
struct ChecksumTextCase {
    const char* name;
    const char* text;
    const char* kind = nullptr; // the algorithm's name; nothing: refused
    std::uint32_t at = 0;
    bool littleEndian = true;
    std::optional<Span> covers = std::nullopt;
};

// Places may be given in hex or in decimal; sum16-be@32766 is 0x7FFE. crc32-le@0xFFFFFFFC is the
// highest place where four bytes still fit. Byte order may only be left out for a one-byte sum. A
// range may not touch the checksum's own bytes: for crc32@0x20 those are 0x20-0x23, so both
// 0x10-0x20 and 0x23-0x30 are refused. A catalogue name is read in any case and reported as
// CRC-16/MODBUS.
const ChecksumTextCase kChecksumTexts[] = {
    {.name = "Sum16Le", .text = "sum16-le@0x7FFE", .kind = "sum16", .at = 0x7FFE},
    {.name = "Sum16Be",
     .text = "sum16-be@32766",
     .kind = "sum16",
     .at = 32766,
     .littleEndian = false},
    {.name = "Crc32Le", .text = "crc32-le@0xFFFFFFFC", .kind = "crc32", .at = 0xFFFFFFFC},
    {.name = "Crc32Be", .text = "crc32-be@0", .kind = "crc32", .at = 0, .littleEndian = false},
    {.name = "NoPlace", .text = "sum16-le"},
    {.name = "EmptyPlace", .text = "sum16-le@"},
    {.name = "NoKind", .text = "@0x100"},
    {.name = "UnknownKind", .text = "sum7@0x100"},
    {.name = "OneByteNeedsNoOrder", .text = "sum8@0x100", .kind = "sum8", .at = 0x100},
    {.name = "TwoBytesNeedAnOrder", .text = "sum16@0x100"},
    {.name = "KindInCapitals", .text = "SUM16-LE@0x100", .kind = "sum16", .at = 0x100},
    {.name = "CatalogueName",
     .text = "crc-16/modbus-BE@0x100",
     .kind = "CRC-16/MODBUS",
     .at = 0x100,
     .littleEndian = false},
    {.name = "Parameters",
     .text = "crc:width=8,poly=0x07,init=0,refin=no,refout=no,xorout=0@0x10",
     .kind = "crc:width=8,poly=0x07,init=0,refin=no,refout=no,xorout=0",
     .at = 0x10},
    {.name = "Range",
     .text = "crc32-le:0x10-0x1F@0x20",
     .kind = "crc32",
     .at = 0x20,
     .covers = Span{0x10, 0x1F}},
    {.name = "RangeOverItsOwnBytes", .text = "crc32-le:0x10-0x20@0x20"},
    {.name = "RangeEndingOnItsLastByte", .text = "crc32-le:0x23-0x30@0x20"},
    {.name = "PlacePast32Bits", .text = "crc32-le@0x100000000"},
    {.name = "TwoPlaces", .text = "crc32-le@0x10@0x20"},
    {.name = "SignedPlace", .text = "crc32-le@-4"},
};

class ChecksumTexts : public ::testing::TestWithParam<ChecksumTextCase> {};

// A row with no kind must be refused. For the others, every field of the parsed place is compared.
TEST_P(ChecksumTexts, Read) {
    const ChecksumTextCase& c = GetParam();
    const std::optional<ChecksumPlace> place = parseChecksum(c.text);
    // Since this is an ASSERT, it ends the test on a mismatch, so the dereferences below only run
    // on a place that was parsed.
    ASSERT_EQ(place.has_value(), c.kind != nullptr);
    if (!place) return;
    EXPECT_EQ(place->algorithm.name, c.kind);
    EXPECT_EQ(place->at, c.at);
    EXPECT_EQ(place->littleEndian, c.littleEndian);
    // covers is compared on presence first, so only rows that give a range go on to check its
    // ends.
    ASSERT_EQ(place->covers.has_value(), c.covers.has_value());
    if (c.covers) {
        EXPECT_EQ(place->covers->first, c.covers->first);
        EXPECT_EQ(place->covers->last, c.covers->last);
    }
}
INSTANTIATE_TEST_SUITE_P(Texts, ChecksumTexts, ::testing::ValuesIn(kChecksumTexts),
                         pelrec::testing::rowName);

// One contiguous range of size bytes starting at first is split by shape. base is where lane
// offsets count from, and roms lists one ROM size per expected lane.
struct SplitCase {
    const char* name;
    std::uint32_t first, size; // one range of counting bytes
    std::uint32_t base = 0;
    LaneShape shape;
    std::uint32_t rom = 0;                // 0: each lane's smallest
    std::vector<std::uint32_t> roms = {}; // empty: refused
    int status = 0;
    const char* what = "";
};

// The expected ROM sizes are listed one per lane, so each list's length is also the number of
// lanes. In SmallestRomEach, 0x10000 bytes split two ways give each lane 0x8000. In FromTheBase,
// 0x20000 bytes counted from the base 0x8000000 give four lanes of 0x8000. In BelowTheBase, the
// data at 0x100 starts below the base 0x200 and is refused with kExitAddress.
const SplitCase kSplitCases[] = {
    {.name = "SmallestRomEach",
     .first = 0,
     .size = 0x10000,
     .shape = {2, 1},
     .roms = {0x8000, 0x8000}},
    // One byte past 64k: the even lane needs the next size, the odd one not.
    {.name = "LanesOfTheirOwnSize",
     .first = 0,
     .size = 0x10001,
     .shape = {2, 1},
     .roms = {0x10000, 0x8000}},
    {.name = "NoDataInALane",
     .first = 0,
     .size = 2,
     .shape = {4, 1},
     .roms = {0x4000, 0x4000, 0x4000, 0x4000}},
    {.name = "RomGiven",
     .first = 0,
     .size = 0x100,
     .shape = {2, 2},
     .rom = 0x20000,
     .roms = {0x20000, 0x20000}},
    {.name = "FromTheBase",
     .first = 0x8000000,
     .size = 0x20000,
     .base = 0x8000000,
     .shape = {4, 1},
     .roms = {0x8000, 0x8000, 0x8000, 0x8000}},
    {.name = "LanePastItsRom",
     .first = 0,
     .size = 0x8002,
     .shape = {2, 1},
     .rom = 0x4000,
     .status = kExitAddress,
     .what = "lane 0 holds data up to 0x4000, past its 16 KiB ROM"},
    {.name = "LanePastEveryRom",
     .first = 0x1FFFFFF,
     .size = 2,
     .shape = {2, 1},
     .status = kExitAddress,
     .what = "lane 0 holds data up to 0x1000000, past the largest ROM"},
    {.name = "BelowTheBase",
     .first = 0x100,
     .size = 4,
     .base = 0x200,
     .shape = {2, 1},
     .status = kExitAddress,
     .what = "data at 0x0100 lies below the base 0x0200"},
};

class SplitCases : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCases, LanesAndTheirRoms) {
    const SplitCase& c = GetParam();
    std::string bytes;
    // i * 7, truncated to a char, gives bytes that vary from address to address. The test only
    // looks at the lanes' ROM sizes, not at these values.
    for (std::uint32_t i = 0; i < c.size; ++i) bytes += static_cast<char>(i * 7);
    std::vector<Lane> lanes;
    // splitImage reports a refusal through its return value and fills lanes only when it goes
    // ahead.
    const std::optional<Refusal> refused =
        splitImage(imageOf(c.first, bytes), c.base, c.shape, c.rom, lanes);
    // An empty roms list marks a row that must be refused, with both its status and its text
    // checked.
    if (c.roms.empty()) {
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, c.status);
        EXPECT_EQ(refused->what, c.what);
        return;
    }
    // If the split is refused when it should not be, the refusal text is printed, so the failure
    // shows why.
    ASSERT_FALSE(refused) << refused->what;
    std::vector<std::uint32_t> roms;
    for (const Lane& lane : lanes) roms.push_back(lane.rom);
    EXPECT_EQ(roms, c.roms);
}
INSTANTIATE_TEST_SUITE_P(Shapes, SplitCases, ::testing::ValuesIn(kSplitCases),
                         pelrec::testing::rowName);

// Joining two one-byte-wide lane images of two bytes each at 0x100 gives one contiguous range. At
// 0xFFFFFFFE the four joined bytes would end at 0x100000001, so that join is refused with
// kExitAddress.
TEST(Join, PastTheTopIsRefused) {
    Image joined;
    EXPECT_FALSE(joinImages({imageOf(0, "ac"), imageOf(0, "bd")}, 0x100, 1, joined));
    EXPECT_EQ(joined.ranges().size(), 1u);
    const std::optional<Refusal> refused =
        joinImages({imageOf(0, "ac"), imageOf(0, "bd")}, 0xFFFFFFFE, 1, joined);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, kExitAddress);
}

// Swapping in 4-byte words reverses the whole word 0x100-0x103, giving dcba. The partial word
// 0x104-0x105 is reversed as if it were full, so e goes to 0x107 and f to 0x106. That leaves a
// hole at 0x104-0x105, and the image splits into two ranges.
TEST(Swap, AWordOnlyPartlyThereIsSwappedAsItStands) {
    Image image = imageOf(0x100, "abcdef");
    EXPECT_FALSE(swapImage(image, 4));
    ASSERT_EQ(image.ranges().size(), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.ranges()[0].data), 4), "dcba");
    EXPECT_EQ(image.ranges()[1].first, 0x106u); // 0x104 and 0x105 at their swapped places
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.ranges()[1].data), 2), "fe");
}

// placeOf only works for texts that parse; it dereferences the result without a check.
ChecksumPlace placeOf(const char* text) {
    return *parseChecksum(text);
}

// Each ChecksumCase row writes one checksum into a copy of its image with fill 0xFF. It then
// expects either the bytes in written at place.at, or a refusal with the given status and text.
struct ChecksumCase {
    const char* name;
    Image image;
    ChecksumPlace place;
    int status = 0; // 0: written
    const char* what = "";
    std::string written = ""; // the bytes at place.at
};

// "123456789" is the usual check text: its CRC-32 is 0xCBF43926, its sum 0x01DD.
const ChecksumCase kChecksumCases[] = {
    {.name = "Sum16LeAfterTheData",
     .image = imageOf(0x100, "123456789"),
     .place = placeOf("sum16-le@0x109"),
     .written = "\xDD\x01"},
    {.name = "Crc32BeAfterTheData",
     .image = imageOf(0x100, "123456789"),
     .place = placeOf("crc32-be@0x109"),
     .written = "\xCB\xF4\x39\x26"},
    {.name = "OverFillItIsWritten",
     .image = imageOf(0, "123456789\xFF\xFF"),
     .place = placeOf("sum16-be@9"),
     .written = "\x01\xDD"},
    {.name = "OverDataItConflicts",
     .image = imageOf(0, "123456789\xFF\x01"),
     .place = placeOf("sum16-be@9"),
     .status = kExitConflict,
     .what = "0x000A-0x000A already holds data where the checksum goes"},
    {.name = "BelowTheFirstByte",
     .image = imageOf(0x100, "1234"),
     .place = placeOf("crc32-le@0xFC"),
     .status = kExitAddress,
     .what = "the checksum's place 0x00FC lies below the image's first byte 0x0100"},
    {.name = "PastTheTop",
     .image = imageOf(0x100, "1234"),
     .place = placeOf("crc32-le@0xFFFFFFFE"),
     .status = kExitAddress,
     .what = "a checksum at 0xFFFFFFFE runs past 0xFFFFFFFF"},
};

class ChecksumCases : public ::testing::TestWithParam<ChecksumCase> {};

// Per the table, a checksum may overwrite bytes that equal the fill: the 0xFF at 9 and 10 in
// OverFillItIsWritten take it. A byte of data there is a conflict, as the 0x01 at 0xA in
// OverDataItConflicts shows. The sum of "123456789", 0x01DD, comes out as DD 01 little-endian and
// 01 DD big-endian.
TEST_P(ChecksumCases, Written) {
    const ChecksumCase& c = GetParam();
    Image image = c.image;
    const std::optional<Refusal> refused = writeChecksum(image, c.place, 0xFF);
    if (c.status != 0) {
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, c.status);
        EXPECT_EQ(refused->what, c.what);
        return;
    }
    ASSERT_FALSE(refused) << refused->what;
    // The written bytes are read back through windowBytes, which fills any address the image does
    // not hold with 0xFF. Here the checksum's place is expected to hold the checksum's bytes.
    const std::vector<unsigned char> at = windowBytes(image, c.place.at, c.written.size(), 0xFF);
    EXPECT_EQ(std::string(at.begin(), at.end()), c.written);
}
INSTANTIATE_TEST_SUITE_P(Places, ChecksumCases, ::testing::ValuesIn(kChecksumCases),
                         pelrec::testing::rowName);

// Each ReportCase row gives two images, a window of size bytes from first, and the fill that
// stands in for missing bytes. With fill set to nullopt, a missing byte is a difference in itself.
struct ReportCase {
    const char* name;
    Image a, b;
    std::uint32_t first = 0;
    std::uint64_t size = 0; // of the window; 0: every address
    std::string report;
    std::optional<unsigned char> fill = 0xFF;
};

// Takes the image by value, so the table's images are left as they are and only the returned copy
// has the start address set.
Image startingAt(Image image, std::optional<std::uint32_t> start) {
    image.setStart(start);
    return image;
}

// Builds 20 single bytes at the even addresses 0 to 38. Against an empty image each one is its own
// range, which drives the report past its cap of 16 ranges shown.
Image manyDifferences() {
    Image image;
    for (std::uint32_t at = 0; at < 40; at += 2)
        image.put(at, reinterpret_cast<const unsigned char*>("\x00"), 1, {});
    return image;
}

// In Equal, B's extra 0xFF at address 3 matches A's gap filled with 0xFF, so the report is empty.
// In LongRange, each side shows only its first 16 bytes, followed by "...". Rows whose fill is
// nullopt set no size, which gives the test an empty window, meaning every address is compared.
const ReportCase kReportCases[] = {
    {.name = "Equal",
     .a = imageOf(0, "abc"),
     .b = imageOf(0, "abc\xFF"),
     .size = 0x100,
     .report = ""},
    {.name = "FirstByte",
     .a = imageOf(0, "\x12\x34"),
     .b = imageOf(1, "\x34"),
     .size = 0x10,
     .report = "0x0000-0x0000: 12 / FF\n1 range differs, 1 byte\n"},
    {.name = "LastByte",
     .a = imageOf(0xFFFF, "\x01"),
     .b = Image(),
     .size = 0x10000,
     .report = "0xFFFF-0xFFFF: 01 / FF\n1 range differs, 1 byte\n"},
    {.name = "OutsideTheWindow",
     .a = imageOf(0x100, "x"),
     .b = Image(),
     .size = 0x100,
     .report = ""},
    {.name = "Ranges",
     .a = imageOf(0x100, "\x12\x34\x56\x78....\x01"),
     .b = imageOf(0x104, "...."),
     .size = 0x200,
     .report = "0x0100-0x0103: 12 34 56 78 / FF FF FF FF\n0x0108-0x0108: 01 / FF\n"
               "2 ranges differ, 5 bytes\n"},
    {.name = "LongRange",
     .a = imageOf(0x08000000, std::string(20, 'A')),
     .b = Image(),
     .first = 0x08000000,
     .size = 0x100,
     .report = "0x8000000-0x8000013: 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41 ... / "
               "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF ...\n"
               "1 range differs, 20 bytes\n"},
    {.name = "ManyRanges",
     .a = manyDifferences(),
     .b = Image(),
     .size = 0x100,
     .report = "0x0000-0x0000: 00 / FF\n0x0002-0x0002: 00 / FF\n0x0004-0x0004: 00 / FF\n"
               "0x0006-0x0006: 00 / FF\n0x0008-0x0008: 00 / FF\n0x000A-0x000A: 00 / FF\n"
               "0x000C-0x000C: 00 / FF\n0x000E-0x000E: 00 / FF\n0x0010-0x0010: 00 / FF\n"
               "0x0012-0x0012: 00 / FF\n0x0014-0x0014: 00 / FF\n0x0016-0x0016: 00 / FF\n"
               "0x0018-0x0018: 00 / FF\n0x001A-0x001A: 00 / FF\n0x001C-0x001C: 00 / FF\n"
               "0x001E-0x001E: 00 / FF\n20 ranges differ, 20 bytes (the first 16 shown)\n"},
    // Without a fill a gap is a difference, anywhere in the 32 bits.
    {.name = "AGap",
     .a = imageOf(0xC8000000, "abc"),
     .b = imageOf(0xC8000000, "a"),
     .report = "0xC8000001-0xC8000002: 62 63 / -- --\n1 range differs, 2 bytes\n",
     .fill = std::nullopt},
    {.name = "GapsFacingTheErasedByte",
     .a = imageOf(0, "ab\xFF\xFF"),
     .b = imageOf(0, "ab"),
     .report = "0x0002-0x0003: FF FF / -- --\n1 range differs, 2 bytes\nevery difference is a "
               "byte one file does not hold facing 0xFF in the other; --fill 0xFF counts such gaps "
               "as 0xFF\n",
     .fill = std::nullopt},
    {.name = "OnlyTheStartAddress",
     .a = startingAt(imageOf(0, "ab"), 0x8000101),
     .b = imageOf(0, "ab"),
     .report = "start address: 0x8000101 / none\n",
     .fill = std::nullopt},
    {.name = "StartAddressAndAByte",
     .a = startingAt(imageOf(0, "ab"), 1),
     .b = startingAt(imageOf(0, "aX"), 2),
     .report = "0x0001-0x0001: 62 / 58\nstart address: 0x1 / 0x2\n1 range differs, 1 byte\n",
     .fill = std::nullopt},
};

class ReportCases : public ::testing::TestWithParam<ReportCase> {};

TEST_P(ReportCases, Text) {
    const ReportCase& c = GetParam();
    std::vector<Span> window;
    // The window is inclusive: first 0x08000000 with size 0x100 gives 0x08000000-0x080000FF. first
    // + size - 1 is computed in 64 bits before it is narrowed. A size of 0 leaves the window
    // empty.
    if (c.size != 0) window.push_back({c.first, static_cast<std::uint32_t>(c.first + c.size - 1)});
    EXPECT_EQ(differenceReport(c.a, c.b, c.fill, window), c.report);
}
INSTANTIATE_TEST_SUITE_P(Pairs, ReportCases, ::testing::ValuesIn(kReportCases),
                         pelrec::testing::rowName);

} // namespace
} // namespace pelrec::cli
