// SPDX-License-Identifier: MIT
#include "conversionrun.h"
#include "pelrec.h"
#include "rows.h"
#include "testfiles.h"

#include <gtest/gtest.h>

namespace pelrec {
namespace {

using testing::convert;

struct Case {
    // The test's display name.
    const char* name;
    std::string hex;
    // 0, or 5 when an address is refused.
    int result;
    std::string motorola; // the whole output; a failed conversion's as far as it got
};

using testing::operator<<;

// In "S20800001001020304DD", the count 08 covers three address bytes, four data bytes and the
// checksum, and the address is 0x000010. Segment 0x1000 gives base 0x10000, so offset 0 is written
// as 010000. In the refusal case, segment 0xFFFF gives 0xFFFF0, so offset 0x0010 comes to 0x100000
// and is refused after the three earlier records have been written.
const Case kCases[] = {
    {"ConvertsADataRecordAtItsFullAddress", ":0400100001020304E2\n", 0, "S20800001001020304DD\n"},
    {"ConvertsAnEmptyDataRecord", ":0000000000\n", 0, "S204000000FB\n"},
    {"WritesNothingForSegmentRecordsAndOneS8PerEndRecord",
     ":020000020000FC\n:00000001FF\n:00000001FF\n", 0, "S804000000FB\nS804000000FB\n"},
    {"AddsTheSegmentBase", ":020000021000EC\n:0100000055AA\n", 0, "S20501000055A4\n"},
    {"AcceptsARecordStartingAt0xFFFFF", ":02000002F0000C\n:01FFFF0055AA\n", 0, "S2050FFFFF5598\n"},
    {"RefusesARecordStartingAbove0xFFFFFAfterTheEarlierOnes",
     ":0100000055AA\n:02000002F0000C\n:00000001FF\n:01FFFF0055AA\n:02000002FFFF00\n:0000100000\n",
     5, "S20500000055A5\nS804000000FB\nS2050FFFFF5598\n"},
    {"IgnoresStartAddressRecords", ":0400000300001234B3\n:0400000512345678E4\n:0100000055AA\n", 0,
     "S20500000055A5\n"},
    {"AddsTheLinearBase", ":020000040001F9\n:0100000055AA\n", 0, "S20501000055A4\n"},
    {"LinearBaseZeroChangesNothing", ":020000040000FA\n:0100100055AA\n", 0, "S2050000105595\n"},
    {"TakesTheLaterOfSegmentAndLinearBase",
     ":020000040002F8\n:020000021000EC\n:0100000055AA\n:020000040002F8\n:0100000066AA\n", 0,
     "S20501000055A4\nS2050200006692\n"},
    {"RefusesDataUnderALinearBaseAtOneMebibyte", ":0100000055AA\n:020000040010EA\n:0100000066AA\n",
     5, "S20500000055A5\n"},
    {"RefusesDataAtArmFlashAddresses", ":020000040800F2\n:0100000055AA\n", 5, ""},
    {"RefusesABaseThatWouldWrapToZero", ":02000004G000FA\n:0100000055AA\n", 5, ""},
    {"ReadsLowerCaseAndCrLfAndIgnoresChecksums", ":01000000aa00\r\n", 0, "S205000000AA50\n"},
    {"WritesOnlyTheDataPairsAShortRecordHolds", ":04001000010203\n", 0, "S207000010010203E2\n"},
    {"PrintsPairsAbove255WithAllTheirDigits", ":01000000OO\n", 0, "S20500000019862\n"},
};

class HexToMotorola : public ::testing::TestWithParam<Case> {};

TEST_P(HexToMotorola, Converts) {
    const Case& c = GetParam();
    // Unlike h2b, h2m takes no ROM option here.
    const auto outcome = convert(h2m, c.hex);
    EXPECT_EQ(outcome.result, c.result);
    // A failed call makes no output; what the conversion wrote goes with its new file.
    EXPECT_EQ(outcome.outputExists, c.result == 0);
    if (c.result == 0) {
        EXPECT_EQ(outcome.output, c.motorola);
    }
    // This feeds the hex text straight to a HexToMotorola on an OutFile and returns everything it
    // wrote, so even a failed case is compared with its whole expected text.
    EXPECT_EQ(testing::writtenByConversion<pelrec::HexToMotorola>(
                  c.hex, [](OutFile& out) { return pelrec::HexToMotorola(out, Options{}); }),
              c.motorola);
    // "Address error!" is expected exactly when the result is 5.
    EXPECT_EQ(outcome.console, c.result == 5 ? "Address error!\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Records, HexToMotorola, ::testing::ValuesIn(kCases), testing::rowName);

TEST(HexToMotorola, SplitsADataRecordLongerThanOneS2RecordHolds) {
    std::string hex = ":FF012300";
    for (int i = 0; i < 255; ++i) hex += "AB";
    const std::string motorola = convert(h2m, hex + "00\n").output;
    // 251 bytes at 0x000123, then the last 4 at 0x00021E.
    ASSERT_EQ(motorola.size(), (4 + 6 + 251 * 2 + 2 + 1) + (4 + 6 + 4 * 2 + 2 + 1));
    EXPECT_EQ(motorola.substr(0, 10), "S2FF000123");
    EXPECT_EQ(motorola.substr(4 + 6 + 251 * 2 + 2 + 1), "S20800021EABABABAB2B\n");
}

} // namespace
} // namespace pelrec
