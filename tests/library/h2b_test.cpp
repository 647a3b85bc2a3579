// SPDX-License-Identifier: MIT
#include "pelrec.h"
#include "rows.h"
#include "testfiles.h"

#include <gtest/gtest.h>

namespace pelrec {
namespace {

using testing::convert;
using testing::patternBytes;

// The expected images fill every unwritten byte with 0xFF.
std::string blank(std::size_t size) {
    return std::string(size, '\xFF');
}

// A ROM image of the given size, blank but for bytes at an offset.
std::string imageWith(std::size_t size, std::size_t offset, const std::string& bytes) {
    // The offset plus the length of bytes must stay within size for the image to keep its ROM
    // size.
    std::string image = blank(size);
    image.replace(offset, bytes.size(), bytes);
    return image;
}

struct Case {
    // The test's display name.
    const char* name;
    std::string hex;
    // The ROM size option passed to h2b.
    const char* rom;
    // 0 for success, or 5 when an address is refused, in which case Converts expects "Address
    // error!" and no output.
    int result;
    std::string image; // expected output, when the result is 0
};

const std::string kSixteen = "000102030405060708090A0B0C0D0E0F";

using testing::operator<<;

// A segment record's value is multiplied by 16, so 0x1000 puts offset 0 at 0x10000. That lands
// inside a 128k image, sits exactly at the end of a 64k one and is dropped, and lies past the end
// of a 32k one and gives 5. A linear record's value is shifted left by 16, so 0x0001 also gives
// 0x10000. With segment 0xF000 and offset 0xFFFE, four bytes start at 0xFFFFE and only two fit in
// the 1 MiB image. A record that starts exactly at the image end is dropped, but one that starts a
// byte later is refused.
const Case kCases[] = {
    {"NoDataRecordGivesABlankRom", ":020000020000FC\n:00000001FF\n", "16k", 0, blank(0x4000)},
    {"StoresDataAtItsAddress", ":0400100001020304E2\n", "16k", 0,
     imageWith(0x4000, 0x10, "\x01\x02\x03\x04")},
    {"DropsBytesPastTheRomEnd", ":103FF800" + kSixteen + "00\n", "16k", 0,
     imageWith(0x4000, 0x3FF8, std::string("\x00\x01\x02\x03\x04\x05\x06\x07", 8))},
    {"AcceptsARecordStartingAtTheRomEnd", ":10400000" + kSixteen + "00\n", "16k", 0, blank(0x4000)},
    {"RefusesARecordStartingPastTheRomEnd", ":10400100" + kSixteen + "00\n", "16k", 5, ""},
    {"PlacesDataUnderItsSegment", ":020000021000EC\n:0100000055AA\n", "128k", 0,
     imageWith(0x20000, 0x10000, "\x55")},
    {"SegmentedDataAtTheRomEndIsDropped", ":020000021000EC\n:0100000055AA\n", "64k", 0,
     blank(0x10000)},
    {"SegmentedDataPastTheRomEndIsAnError", ":020000021000EC\n:0100000055AA\n", "32k", 5, ""},
    {"TestsTheEndRecordWithTheNewSegment", ":020000022000DC\n:00000001FF\n", "64k", 5, ""},
    {"TestsASegmentRecordWithTheSegmentBeforeIt", ":020000022000DC\n:020000020000FC\n", "64k", 5,
     ""},
    // The command tells of these; the library's bytes are as they always were.
    {"TakesARecordWithTextAfterItsChecksum", ":0400100001020304E2FFFF\n", "16k", 0,
     imageWith(0x4000, 0x10, "\x01\x02\x03\x04")},
    {"PlacesASegmentedRecordOnPastItsSegment", ":020000021000EC\n:02FFFF000102FD\n", "256k", 0,
     imageWith(0x40000, 0x1FFFF, "\x01\x02")},
    {"PlacesDataUnderItsLinearBase", ":020000040001F9\n:0100000055AA\n", "128k", 0,
     imageWith(0x20000, 0x10000, "\x55")},
    {"LinearBaseZeroChangesNothing", ":020000040000FA\n:0100100055AA\n", "16k", 0,
     imageWith(0x4000, 0x10, "\x55")},
    {"TakesTheLaterOfSegmentAndLinearBase",
     ":020000021000EC\n:020000040002F8\n:0100000055AA\n:020000021000EC\n:0100010066AA\n", "1024k",
     0, imageWith(0x100000, 0x10001, "\x66").replace(0x20000, 1, "\x55")},
    {"RefusesDataUnderALinearBaseAtOneMebibyte", ":020000040010EA\n:0100010055AA\n", "1024k", 5,
     ""},
    {"DropsDataRightAtTheOneMebibyteImageEnd", ":020000040010EA\n:0100000055AA\n", "1024k", 0,
     blank(0x100000)},
    {"RefusesDataAtArmFlashAddresses", ":020000040800F2\n:0100000055AA\n", "1024k", 5, ""},
    {"RefusesABaseThatWouldWrapToZero", ":02000004G000FA\n:0100000055AA\n", "1024k", 5, ""},
    {"TestsALinearRecordWithTheBaseBeforeIt", ":020000040010EA\n:020000040000FA\n", "512k", 5, ""},
    {"TestsTheEndRecordWithTheNewLinearBase", ":020000040001F9\n:00000001FF\n", "32k", 5, ""},
    {"IgnoresStartAddressRecords", ":0400000300001234B3\n:0400000512345678E4\n", "16k", 0,
     blank(0x4000)},
    {"LetsTheLaterOfOverlappingRecordsWin", ":020000001122CB\n:01000100AA54\n", "16k", 0,
     imageWith(0x4000, 0, "\x11\xAA")},
    {"ReadsOnAfterAnEndRecord", ":00000001FF\n:0100000055AA\n", "16k", 0,
     imageWith(0x4000, 0, "\x55")},
    {"ReadsCrLfLinesAndStopsAtCtrlZ", ":0100000055AA\r\n\x1A:0100010066AA\r\n", "16k", 0,
     imageWith(0x4000, 0, "\x55")},
    {"StoresTheDataPairsAShortRecordHolds", ":04000000010203", "16k", 0,
     imageWith(0x4000, 0, "\x01\x02\x03")},
    {"StoresTheLowByteOfAPairAbove255", ":01000000OO\n", "16k", 0, imageWith(0x4000, 0, "\x98")},
    {"DropsBytesPastTheOneMebibyteImage", ":02000002F0000C\n:04FFFE0001020304F2\n", "1024k", 0,
     imageWith(0x100000, 0xFFFFE, "\x01\x02")},
    {"TakesARecordAtTheVeryEndOfTheImage",
     ":02000002F0000C\n:0100000055AA\n:02000002FFFF00\n:01001000AAAA\n", "1024k", 0,
     imageWith(0x100000, 0xF0000, "\x55")},
    {"AnyOtherRomTextMeansOneMebibyte", ":02000002F0000C\n:01000000AAAA\n", "256K", 0,
     imageWith(0x100000, 0xF0000, "\xAA")},
};

class HexToBinary : public ::testing::TestWithParam<Case> {};

TEST_P(HexToBinary, Converts) {
    const Case& c = GetParam();
    // This runs h2b on the hex text with the case's ROM option and captures the result, the output
    // file and the console.
    const auto outcome = convert(h2b, c.hex, c.rom);
    EXPECT_EQ(outcome.result, c.result);
    if (c.result == 0) {
        EXPECT_EQ(outcome.output, c.image);
        EXPECT_EQ(outcome.console, "");
    } else {
        EXPECT_EQ(outcome.output, ""); // the image is written only at the end
        EXPECT_EQ(outcome.console, "Address error!\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Records, HexToBinary, ::testing::ValuesIn(kCases), testing::rowName);

TEST(HexToBinary, ConvertsARecordOf255BytesWhole) {
    // A count of 0xFF at address 0, followed by 255 data pairs counting down from 0xFF to 0x01.
    std::string hex = ":FF000000";
    std::string bytes;
    for (int i = 0; i < 255; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", 255 - i);
        hex += pair;
        bytes += static_cast<char>(255 - i);
    }
    // All 255 bytes land from offset 0, so a record of the largest count is not cut short.
    EXPECT_EQ(convert(h2b, hex + "00\n", "16k").output, imageWith(0x4000, 0, bytes));
}

TEST(HexToBinary, ReadsOnlyTheRecordsThatStartAReadInACrOnlyFile) {
    std::string hex;
    // The 40 records make 520 characters on one line, since each is 13 characters once the CR is
    // dropped. 253 is 19 × 13 + 6 and 506 is 38 × 13 + 12, so the second and third reads begin
    // inside a record.
    for (int i = 0; i < 40; ++i) {
        char record[32];
        std::snprintf(record, sizeof record, ":01%04X0055AA\r", i); // 13 characters without the CR
        hex += record;
    }
    // Reads start at 0, 253 and 506; only the first begins with a record.
    EXPECT_EQ(convert(h2b, hex, "16k").output, imageWith(0x4000, 0, "\x55"));
}

// A binary image survives the trip to Intel HEX and back, padded to the ROM.
class RoundTrip : public ::testing::TestWithParam<std::size_t> {};

// The sizes sit on either side of 32, 64 KiB and 1 MiB, from an empty image up to a full one.
TEST_P(RoundTrip, GivesTheImagePaddedToTheRomSize) {
    const std::size_t size = GetParam();
    const std::string image = patternBytes(size);
    const auto hex = convert(b2h, image, "1024k");
    ASSERT_EQ(hex.result, 0);
    const auto back = convert(h2b, hex.output, "1024k");
    ASSERT_EQ(back.result, 0);
    // h2b pads the image with 0xFF up to the full 1 MiB ROM.
    EXPECT_EQ(back.output, image + blank(0x100000 - size));
}

INSTANTIATE_TEST_SUITE_P(Sizes, RoundTrip,
                         ::testing::Values(0, 1, 31, 32, 33, 65535, 65536, 65537, 65568, 0xFFFFF,
                                           0x100000));

TEST(RoundTrip, KeepsTheRomSizeOnBothSides) {
    const std::string image = patternBytes(0x8000);
    const auto hex = convert(b2h, image, "32k");
    // A 32k image fills the ROM exactly, so nothing is padded.
    EXPECT_EQ(convert(h2b, hex.output, "32k").output, image);
    // An image one byte larger than the ROM makes b2h return 2.
    EXPECT_EQ(convert(b2h, patternBytes(0x8001), "32k").result, 2);
}

} // namespace
} // namespace pelrec
