// SPDX-License-Identifier: MIT
#include "formats/intelhex.h"
#include "rows.h"
#include "streams.h"

#include <gtest/gtest.h>

#include <vector>

namespace pelrec {
namespace {

// Runs write on an IntelWriter over a text-mode output and returns what was written.
template <class Write> std::string writtenRecords(Write write) {
    return testing::writtenBy<IntelWriter>(OutputMode::Text, write);
}

// The checksum is the two's complement of the low byte of the sum of count, address bytes, type
// and data: 04+00+10+00+01+02+03+04 is 0x1E, giving E2; an end-of-file record sums to 01, giving
// FF. begin takes count, address and type, and end adds the checksum and CR LF.
TEST(IntelWriter, WritesRecordsWithTheirChecksumAndCrLf) {
    EXPECT_EQ(writtenRecords([](IntelWriter& w) {
                  w.begin(4, 0x0010, kIntelData);
                  const unsigned char data[] = {1, 2, 3, 4};
                  w.bytes(data, 4);
                  w.end();
              }),
              ":0400100001020304E2\r\n");
    EXPECT_EQ(writtenRecords([](IntelWriter& w) { w.endOfFile(); }), ":00000001FF\r\n");
}

// A segment record holds count 2, type 2 and the value as its data: 0x1000 sums 02+02+10 to 0x14,
// giving EC. A value above 0xFFFF is printed with all five of its digits.
TEST(IntelWriter, WritesSegmentRecords) {
    const struct {
        unsigned segment;
        const char* record;
    } cases[] = {
        {0x0000, ":020000020000FC\r\n"},   {0x1000, ":020000021000EC\r\n"},
        {0xF000, ":02000002F0000C\r\n"},   {0x1234, ":020000021234B6\r\n"},
        {0x12000, ":0200000212000DC\r\n"}, // from an S-record above 1 MiB: all digits shown
    };
    for (const auto& c : cases)
        EXPECT_EQ(writtenRecords([&](IntelWriter& w) { w.segment(c.segment); }), c.record);
}

// The count 0x195 and the pair's value 408 are printed whole, as 195 and 198; the checksum sums
// them to 0x32D, whose low byte 2D gives D3.
TEST(IntelWriter, PrintsValuesAbove255WithAllTheirDigits) {
    EXPECT_EQ(writtenRecords([](IntelWriter& w) {
                  w.begin(0x195, 0x0000, kIntelData);
                  w.pairs("OO", 1); // a damaged pair: 'O' counts 24
                  w.end();
              }),
              ":195000000198D3\r\n");
}

// One record as the reader gave it: start is its address with the base then in force added, and
// data holds dataByte of each pair the line held.
struct Read {
    int count, address, type;
    std::uint64_t start;
    std::vector<int> data;
    bool operator==(const Read& o) const {
        return count == o.count && address == o.address && type == o.type && start == o.start &&
               data == o.data;
    }
};

// Lets gtest print a Read in failure messages; it is found by lookup in the namespace of Read.
void PrintTo(const Read& r, std::ostream* os) {
    *os << "{count " << r.count << " address " << r.address << " type " << r.type << " start "
        << r.start << " data";
    for (int b : r.data) *os << ' ' << b;
    *os << '}';
}

// r.pairs counts the data pairs the line holds, which can be fewer than count: ":0400000001020"
// has count 4 and only two whole pairs.
std::vector<Read> readRecords(const std::string& text) {
    std::vector<Read> records;
    testing::readFrom(text, InputMode::Text, [&](InFile& in) {
        IntelReader reader(in);
        IntelRecord r;
        while (reader.next(r)) {
            Read read{r.count, r.address, r.type, r.start, {}};
            for (int i = 0; i < r.pairs; ++i) read.data.push_back(r.dataByte(i));
            records.push_back(read);
        }
    });
    return records;
}

using ReaderCase = testing::ReaderCase<Read>;

// start is address plus a base: a type 2 record sets it to its value times 16 (0x1000 gives
// 0x10000), a type 4 record to its value shifted left 16, each from the next record on, the later
// one winning. Count and value come from hexbyte, so 'G0' counts 256 and a linear value of 0x10000
// gives a base of 0x100000000. A line needs a whole count, address and type to be a record, and
// type 2 and 4 records a whole value; only the count is screened.
const ReaderCase kReaderCases[] = {
    {"SkipsLinesThatAreNotRecords",
     "\n; comment\n 0400000001020304F2\n:0100000055AA\nabc",
     {{1, 0, 0, 0, {0x55}}}},
    {"ScreensOnlyTheCountCharacters", ":0G000000\n:-1000000\n:\n:0\n", {{16, 0, 0, 0, {}}}},
    {"ReadsLowerCaseLikeUpperCase", ":02abcd00efaa00\n", {{2, 0xABCD, 0, 0xABCD, {0xEF, 0xAA}}}},
    {"IgnoresChecksums",
     ":0100000055FF\n:01000100AA\n",
     {{1, 0, 0, 0, {0x55}}, {1, 1, 0, 1, {0xAA}}}},
    {"DropsRecordsWithoutAWholeAddressAndType", ":01000000\n:0100000\n:01\n", {{1, 0, 0, 0, {}}}},
    {"TakesTheDataPairsTheLineHolds",
     ":0400000001020\n:03000000\n",
     {{4, 0, 0, 0, {1, 2}}, {3, 0, 0, 0, {}}}},
    {"AppliesTheSegmentBaseFromTheNextRecordOn",
     ":020000021000EC\n:01000400AAAA\n:020000020000FC\n:01000400BBBB\n",
     {{2, 0, 2, 0, {0x10, 0x00}},
      {1, 4, 0, 0x10004, {0xAA}},
      {2, 0, 2, 0x10000, {0, 0}},
      {1, 4, 0, 4, {0xBB}}}},
    {"TakesTheSegmentValueWhateverTheCount",
     ":00000002F000\n:00000000\n",
     {{0, 0, 2, 0, {}}, {0, 0, 0, 0xF0000, {}}}},
    {"DropsASegmentRecordWithoutAWholeValue", ":0200000210\n:00000000\n", {{0, 0, 0, 0, {}}}},
    {"AppliesTheLinearBaseFromTheNextRecordOn",
     ":020000040001F9\n:01000400AAAA\n:020000040000FA\n:01000400BBBB\n",
     {{2, 0, 4, 0, {0, 1}},
      {1, 4, 0, 0x10004, {0xAA}},
      {2, 0, 4, 0x10000, {0, 0}},
      {1, 4, 0, 4, {0xBB}}}},
    {"LetsTheLaterOfSegmentAndLinearBaseWin",
     ":020000040001F9\n:020000022000DC\n:00000000\n:020000040003F7\n:00000000\n",
     {{2, 0, 4, 0, {0, 1}},
      {2, 0, 2, 0x10000, {0x20, 0}},
      {0, 0, 0, 0x20000, {}},
      {2, 0, 4, 0x20000, {0, 3}},
      {0, 0, 0, 0x30000, {}}}},
    {"TakesAFarLinearBaseWhole",
     ":02000004FFFFFC\n:00FFFF00\n:00000004G000\n:00000000\n",
     {{2, 0, 4, 0, {0xFF, 0xFF}},
      {0, 0xFFFF, 0, 0xFFFFFFFF, {}},
      {0, 0, 4, 0xFFFF0000, {}},
      {0, 0, 0, 0x100000000, {}}}}, // 'G0' counts 256: no wrap to 0
    {"DropsALinearRecordWithoutAWholeValue", ":0200000400\n:00000000\n", {{0, 0, 0, 0, {}}}},
    {"IgnoresStartAddressRecords",
     ":0400000300001234B3\n:0400000512345678E4\n:0100000055AA\n",
     {{4, 0, 3, 0, {0, 0, 0x12, 0x34}},
      {4, 0, 5, 0, {0x12, 0x34, 0x56, 0x78}},
      {1, 0, 0, 0, {0x55}}}},
    {"ReadsOnAfterAnEndOfFileRecord",
     ":00000001FF\n:0100000055AA\n",
     {{0, 0, 1, 0, {}}, {1, 0, 0, 0, {0x55}}}},
};

class IntelReaderCases : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(IntelReaderCases, Reads) {
    EXPECT_EQ(readRecords(GetParam().text), GetParam().records);
}

INSTANTIATE_TEST_SUITE_P(Rules, IntelReaderCases, ::testing::ValuesIn(kReaderCases),
                         testing::rowName);

// 255 pairs after ":FF000000" make a 521-character line; its checksum 00 is not the right one,
// which the reader ignores, and the record after it shows reading resumes at the next line.
TEST(IntelReader, ReadsARecordLongerThanOneReadWhole) {
    std::string record = ":FF000000";
    std::vector<int> data;
    for (int i = 0; i < 255; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", i);
        record += pair;
        data.push_back(i);
    }
    const auto records = readRecords(record + "00\n:0100000055AA\n");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].data, data);
    EXPECT_EQ(records[1].data, std::vector<int>{0x55});
}

// value(4) joins the first four data bytes high byte first, so 12 34 56 78 gives 0x12345678;
// records of types 3 and 5 are delivered like any other.
TEST(IntelReader, DeliversStartAddressRecordsWithTheirValues) {
    std::vector<std::uint64_t> values;
    testing::readFrom(":0400000312345678E5\n:0400000508000123CB\n", InputMode::Text,
                      [&](InFile& in) {
                          IntelReader reader(in);
                          IntelRecord r;
                          while (reader.next(r)) values.push_back(r.value(4));
                      });
    EXPECT_EQ(values, (std::vector<std::uint64_t>{0x12345678, 0x08000123}));
}

using testing::operator<<;

// Each told entry is the line number and the message. The checksums follow the rule above: 01+55
// is 0x56, so AA; for "OO", 01+0x198 is 0x199, low byte 99, so 67. Blanks after the checksum are
// allowed. With CR-only ends the second record joins the first line, so one record is read. In the
// block rows the first line takes 12 characters, so the CR is the 65536th character.
const testing::DamageCase kDamageCases[] = {
    {.name = "NoneInUndamagedRecordsAndBlankLines",
     .text = ":0100000055AA\n\n \t\n:00000001FF\n",
     .told = {},
     .records = 2},
    {.name = "AWrongChecksum",
     .text = ":00000001FF\n:0100000055AB\n",
     .told = {"2: checksum 0xAB, should be 0xAA"},
     .records = 2},
    {.name = "ALineThatIsNotARecord",
     .text = "junk\n :00000001FF\n",
     .told = {"1: not a record", "2: not a record"},
     .records = 0},
    {.name = "ACountThatIsNotScreened",
     .text = ":-1000000\n",
     .told = {"1: not a record"},
     .records = 0},
    {.name = "ARecordThatEndsBeforeItsChecksum",
     .text = ":0400000001020304\n:0100000\n",
     .told = {"1: short record", "2: short record"},
     .records = 1},
    {.name = "ASegmentRecordWithoutItsValue",
     .text = ":0000000200\n",
     .told = {"1: short record"},
     .records = 0},
    // The checksum ends the record: what follows it but blanks is damage.
    {.name = "TextAfterTheChecksum",
     .text = ":0400000001020304F2FFFF\n:00000001FF \t\n",
     .told = {"1: text after the checksum"},
     .records = 2},
    {.name = "APairAbove255InTheSum",
     .text = ":01000000OO00\n",
     .told = {"1: checksum 0x00, should be 0x67"},
     .records = 1}, // What text mode's line ends hide: a CR that ends no line (also where it
    // closes a block of the input and the next block tells), text after a Ctrl-Z.
    {.name = "CrOnlyLineEnds",
     .text = ":0100000055AA\r:00000001FF\r",
     .told = {"1: CR without LF: what follows is read as part of this line"},
     .records = 1},
    {.name = "ABareCrClosingABlock",
     .text = ":00000001FF\n" + std::string((1 << 16) - 13, ' ') + "\r:00000001FF\r\n",
     .told = {"2: CR without LF: what follows is read as part of this line"},
     .records = 1},
    {.name = "ACrLfAcrossABlock",
     .text = ":00000001FF\n" + std::string((1 << 16) - 13, ' ') + "\r\n:00000001FF\r\n",
     .told = {},
     .records = 2},
    {.name = "CrsBeforeTheLineEndOrTheCtrlZ",
     .text = ":00000001FF\r\r\n:00000001FF\r\x1A",
     .told = {},
     .records = 2},
    {.name = "CtrlZPaddingLongerThanABlock",
     .text = ":00000001FF\r\n" + std::string(10000, '\x1A'),
     .told = {},
     .records = 1},
    {.name = "TextAfterCtrlZPadding",
     .text = ":00000001FF\r\n" + std::string(10000, '\x1A') + "\r\n",
     .told = {"2: text after Ctrl-Z, which ends the file, is not read"},
     .records = 1},
    {.name = "RecordsAfterACtrlZ",
     .text = ":00000001FF\x1A\r\n:00000001FF\r\n",
     .told = {"1: text after Ctrl-Z, which ends the file, is not read"},
     .records = 1},
};

class IntelDamage : public ::testing::TestWithParam<testing::DamageCase> {};

// damageOf runs the reader over the text and returns the messages told and the count of records
// read.
TEST_P(IntelDamage, IsToldFromTheLinesTheReaderReads) {
    const auto damage = testing::damageOf<IntelReader>(GetParam().text, InputMode::Text);
    EXPECT_EQ(damage.told, GetParam().told);
    EXPECT_EQ(damage.records, GetParam().records);
}

INSTANTIATE_TEST_SUITE_P(Lines, IntelDamage, ::testing::ValuesIn(kDamageCases), testing::rowName);

// With its CR each record takes 14 characters, so 253 is one character into the 19th record and
// 506 two into the 37th; only the read at 0 begins on a record.
TEST(IntelReader, FindsRecordsOnlyWhereAReadStartsInACrOnlyFile) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += ":0100000055AA\r"; // 13 characters a record without its CR
    // Reads start at 0, 253 and 506; the later two fall inside records.
    const auto records = readRecords(text);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].data, std::vector<int>{0x55});
}

} // namespace
} // namespace pelrec
