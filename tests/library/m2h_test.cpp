// SPDX-License-Identifier: MIT
#include "conversionrun.h"
#include "pelrec.h"
#include "rows.h"
#include "testfiles.h"

#include <gtest/gtest.h>

namespace pelrec {
namespace {

using testing::convert;

// Every output begins with this record for segment 0, and all its lines end in CRLF.
const std::string kSeg0 = ":020000020000FC\r\n";
// The end record, written for each Motorola record of type 4 and above.
const std::string kEof = ":00000001FF\r\n";

struct Case {
    const char* name;
    std::string motorola;
    int result;
    // As far as it got: for a refused address this ends with the record header already written.
    std::string hex; // the whole output; a failed conversion's as far as it got
};

using testing::operator<<;

// An S2 record at 0x010010 needs segment 0x1000, so that record is announced once and the record
// at 0x010011 follows without a new one. For 0x100000 the header ":01000000" is written before the
// refusal, and for the S3 address 0x80001234 the header carries its low 16 bits, 1234. "S1020000"
// declares a count of 2, which leaves no room for two address bytes and a checksum, so it is
// dropped. "S1080000010203" declares five data bytes but holds three pairs, and only those three
// are written.
const Case kCases[] = {
    {"EmptyInputGivesTheSegmentRecordOnly", "", 0, kSeg0},
    {"ConvertsAnS1Record", "S107000001020304EE\n", 0, kSeg0 + ":0400000001020304F2\r\n"},
    {"ConvertsS1RecordsAndATerminator", "S0030000FC\nS1040000AA51\nS1040001BB3F\nS9030000FC\n", 0,
     kSeg0 + ":01000000AA55\r\n:01000100BB43\r\n" + kEof},
    {"AnnouncesTheSegmentOfAnS2RecordThatLeavesThePreviousOne",
     "S2050000105595\nS2050100106688\nS2050100117786\n", 0,
     kSeg0 + ":01001000559A\r\n:020000021000EC\r\n:010010006689\r\n:010011007777\r\n"},
    {"ConvertsS3RecordsLikeS2", "S306000100105599\n", 0,
     kSeg0 + ":020000021000EC\r\n:01001000559A\r\n"},
    {"RefusesAnS2RecordAboveOneMebibyteAfterItsHeader", "S2051000005500\n", 5, kSeg0 + ":01000000"},
    {"RefusesAnS3RecordAboveOneMebibyte", "S3068000123455D0\n", 5, kSeg0 + ":01123400"},
    {"WritesTheSegmentRecordBeforeAnAddressError", "S2051200005500\n", 5,
     kSeg0 + ":0200000212000DC\r\n:01000000"},
    {"WritesAnEndRecordForEveryRecordOfType4AndAbove", "S5030001FB\nS4\nS6\nS7\nS8\nS9\nSG\nSz\n",
     0, kSeg0 + kEof + kEof + kEof + kEof + kEof + kEof + kEof + kEof},
    {"ConvertsDataAfterATerminator", "S9030000FC\nS1040000AA51\n", 0,
     kSeg0 + kEof + ":01000000AA55\r\n"},
    {"SkipsLowerCaseAndOtherLines", "s1040000AA51\n\n;S1040000AA51\nS-\n", 0, kSeg0},
    {"ReadsLowerCaseDigitsAndCrLfLines", "S1040000aa51\r\nS2050100106688\r\n", 0,
     kSeg0 + ":01000000AA55\r\n:020000021000EC\r\n:010010006689\r\n"},
    {"IgnoresChecksums", "S1040000AAFF\n", 0, kSeg0 + ":01000000AA55\r\n"},
    {"WritesOnlyTheDataPairsAShortRecordHolds", "S1080000010203\nS1070000AA", 0,
     kSeg0 + ":03000000010203F7\r\n:01000000AA55\r\n"},
    {"DropsRecordsWithoutRoomForAddressAndChecksum", "S1020000\nS1\nS203000000\n", 0, kSeg0},
    {"PrintsPairsAbove255WithAllTheirDigits", "S1040000OO00\n", 0, kSeg0 + ":0100000019867\r\n"},
    // A record needing another segment than the one last written gets it even
    // where the previous record left segment 0 behind.
    {"ReturnsToSegment0ForAnS1RecordAfterAnotherSegment", "S2050100105594\nS1040020AA31\n", 0,
     kSeg0 + ":020000021000EC\r\n:01001000559A\r\n" + kSeg0 + ":01002000AA35\r\n"},
    {"AnnouncesSegment0AgainAfterATerminator", "S2050100105594\nS9030000FC\nS2050000105595\n", 0,
     kSeg0 + ":020000021000EC\r\n:01001000559A\r\n" + kEof + kSeg0 + ":01001000559A\r\n"},
    {"AnnouncesTheSameSegmentAgainAfterATerminator", "S2050100105594\nS9030000FC\nS2050100105594\n",
     0,
     kSeg0 + ":020000021000EC\r\n:01001000559A\r\n" + kEof +
         ":020000021000EC\r\n:01001000559A\r\n"},
};

class MotorolaToHex : public ::testing::TestWithParam<Case> {};

TEST_P(MotorolaToHex, Converts) {
    const Case& c = GetParam();
    // m2h needs no ROM option.
    const auto outcome = convert(m2h, c.motorola);
    EXPECT_EQ(outcome.result, c.result);
    // A failed call makes no output; what the conversion wrote goes with its new file.
    EXPECT_EQ(outcome.outputExists, c.result == 0);
    if (c.result == 0) {
        EXPECT_EQ(outcome.output, c.hex);
    }
    // This captures what MotorolaToHex itself writes, including the partial header of a refused
    // record, which the file-level call discards.
    EXPECT_EQ(testing::writtenByConversion<pelrec::MotorolaToHex>(
                  c.motorola, [](OutFile& out) { return pelrec::MotorolaToHex(out, Options{}); }),
              c.hex);
    EXPECT_EQ(outcome.console, c.result == 5 ? "Address error!\n" : "");
}

INSTANTIATE_TEST_SUITE_P(Records, MotorolaToHex, ::testing::ValuesIn(kCases), testing::rowName);

// Sixteen S1 records at 0x0000, 0x1000 and so on up to 0xF000 all lie in segment 0.
TEST(MotorolaToHex, NeverAnnouncesASegmentInAFileOfS1RecordsOnly) {
    std::string motorola;
    for (int a = 0; a < 0x10000; a += 0x1000) {
        char record[32];
        std::snprintf(record, sizeof record, "S105%04X0000\n", a);
        motorola += record;
    }
    const std::string hex = convert(m2h, motorola).output;
    // The leading segment 0 record is at position 0.
    EXPECT_EQ(hex.find(":02000002"), 0u);
    // Searching from position 1 finds no other segment record.
    EXPECT_EQ(hex.find(":02000002", 1), std::string::npos);
}

} // namespace
} // namespace pelrec
