// SPDX-License-Identifier: MIT
#include "formats/srecord.h"
#include "rows.h"
#include "streams.h"

#include <gtest/gtest.h>

#include <vector>

namespace pelrec {
namespace {

// Runs the given calls on an SRecordWriter in binary output mode and returns the text it wrote, so
// the expected strings below hold LF alone as the line end.
template <class Write> std::string writtenRecords(Write write) {
    return testing::writtenBy<SRecordWriter>(OutputMode::Binary, write);
}

// The checksum is the ones' complement of the low byte of the sum of the count, address and data
// bytes. For example, 08+00+00+10+01+02+03+04 = 0x22 gives 0xDD, and a lone count of 04 gives
// 0xFB.
TEST(SRecordWriter, WritesS2RecordsAndTheS8TerminatorWithLf) {
    EXPECT_EQ(writtenRecords([](SRecordWriter& w) {
                  // The count 8 covers three address bytes, four data bytes and the checksum byte.
                  w.beginS2(8, 0x000010);
                  w.pairs("01020304", 4);
                  w.end();
                  // This second record has count 4 and no pairs, so it holds only its three
                  // address bytes and its checksum.
                  w.beginS2(4, 0);
                  w.end();
                  w.terminatorS8();
              }),
              "S20800001001020304DD\nS204000000FB\nS804000000FB\n");
}

// A record reduced to what the reader tests compare; rows such as {5} give only the type and leave
// the rest at its defaults.
struct Read {
    int type = 0;
    int count = 0;
    std::uint32_t address = 0;
    std::vector<int> data = {};
    // Count, address and data are compared for S1-S3 only.
    bool operator==(const Read& o) const {
        return type == o.type && (type < 1 || type > 3 ||
                                  (count == o.count && address == o.address && data == o.data));
    }
};

// Lets gtest print a Read in failure messages instead of its raw bytes.
void PrintTo(const Read& r, std::ostream* os) {
    *os << "{type " << r.type << " count " << r.count << " address " << r.address << " data";
    for (int b : r.data) *os << ' ' << b;
    *os << '}';
}

// Reads the whole text in binary mode and returns, in order, every record that next delivers.
std::vector<Read> readRecords(const std::string& text) {
    std::vector<Read> records;
    testing::readFrom(text, InputMode::Binary, [&](InFile& in) {
        SRecordReader reader(in);
        SRecord r;
        while (reader.next(r)) {
            // Records other than S1 to S3 keep a zero count, a zero address and no data, which
            // matches how operator== ignores those fields.
            Read read{r.type, 0, 0, {}};
            if (r.isData()) {
                read.count = r.count;
                read.address = static_cast<std::uint32_t>(r.address);
                // The pair count is what the line actually holds, which can be fewer than the
                // count implies: "S1090000010203" has count 9 but yields three bytes.
                for (int i = 0; i < r.pairs; ++i) read.data.push_back(r.dataByte(i));
            }
            records.push_back(read);
        }
    });
    return records;
}

using ReaderCase = testing::ReaderCase<Read>;

// Each row holds a name, the input text and the records expected from it. For example, "S1020000"
// is dropped because count 2 leaves no room for the two address bytes plus the checksum, while
// "S10300007F" is kept as an empty record because count 3 fits them exactly.
const ReaderCase kReaderCases[] = {
    {"ReadsEachAddressLength",
     "S107000001020304EE\nS2080100100102030400\nS309010000100102030400\n",
     {{1, 7, 0x0000, {1, 2, 3, 4}},
      {2, 8, 0x010010, {1, 2, 3, 4}},
      {3, 9, 0x01000010, {1, 2, 3, 4}}}},
    {"SkipsLinesThatAreNotRecords", "s107000001020304EE\n\n; S1\n S1\nS-\nS\n", {}},
    {"ReadsTypeLettersAsHexDigitsAndBeyond", "S5\nSA\nSG\nSP\nS0\n", {{5}, {10}, {16}, {9}, {0}}},
    {"ReadsLowerCaseDigitsAndIgnoresChecksums", "S104abcdef00\n", {{1, 4, 0xABCD, {0xEF}}}},
    {"TreatsACrBeforeTheLfAsTheLineEnd",
     "S1060000AABB\r\nS10600001\r\n",
     {{1, 6, 0, {0xAA, 0xBB}}, {1, 6, 0, {}}}},
    {"TakesTheDataPairsTheLineHolds",
     "S1090000010203\nS1050000\n",
     {{1, 9, 0, {1, 2, 3}}, {1, 5, 0, {}}}},
    {"DropsDataRecordsWithoutAWholeCountAndAddress", "S1\nS10\nS1050\nS2050000\n", {}},
    {"DropsCountsWithNoRoomForTheChecksum", "S1020000\nS203000000\nS10300007F\n", {{1, 3, 0, {}}}},
};

class SRecordReaderCases : public ::testing::TestWithParam<ReaderCase> {};

// The whole vector is compared, so a missing, extra or reordered record fails the row.
TEST_P(SRecordReaderCases, Reads) {
    EXPECT_EQ(readRecords(GetParam().text), GetParam().records);
}

INSTANTIATE_TEST_SUITE_P(Rules, SRecordReaderCases, ::testing::ValuesIn(kReaderCases),
                         testing::rowName);

// Terminators and count records carry their address field as written, which
// the base leaves alone; a short one is still a record.
TEST(SRecordReader, DeliversTheAddressesOfTerminatorsAndCountRecords) {
    // One delivered record: its type, whether it carried an address field, and that address (zero
    // when it carried none).
    struct Seen {
        int type;
        bool addressed;
        std::uint64_t address;
        bool operator==(const Seen& o) const {
            return type == o.type && addressed == o.addressed && address == o.address;
        }
    };
    std::vector<Seen> seen;
    // "S70508000123CE" has count 5, so it carries a four-byte address; "S9031234B6" has count 3
    // and a two-byte address; "S9" and "S9020000" are too short to hold an address but are still
    // delivered.
    testing::readFrom("S70508000123CE\nS80401234592\nS9031234B6\nS5030003F9\nS9\nS9020000\n",
                      InputMode::Binary, [&](InFile& in) {
                          // The decoder is given base 0x1000, yet the expected S9 address stays
                          // 0x1234 rather than 0x2234.
                          SRecordReader reader(in, SRecordDecoder(0x1000));
                          SRecord r;
                          while (reader.next(r))
                              seen.push_back({r.type, r.addressed, r.addressed ? r.address : 0});
                      });
    const std::vector<Seen> expected = {{7, true, 0x08000123}, {8, true, 0x012345},
                                        {9, true, 0x1234},     {5, true, 3},
                                        {9, false, 0},         {9, false, 0}};
    // The sizes are asserted first, so the loop below never indexes past the end of expected.
    ASSERT_EQ(seen.size(), expected.size());
    // The index is streamed into the failure message so a failure names which record differed.
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_TRUE(seen[i] == expected[i]) << i;
}

using testing::operator<<;

// Each row names the damage messages expected, each prefixed by its line number, and how many
// records are delivered anyway. In the short-record row all three lines are told as short, but
// only two are delivered, because "S1" lacks a whole count and address and is dropped.
const testing::DamageCase kDamageCases[] = {
    {.name = "NoneInUndamagedRecordsWithCrLf",
     .text = "S00600004844521B\r\nS107000001020304EE\r\n\r\nS9031234B6\r\n",
     .told = {},
     .records = 3},
    {.name = "AWrongChecksum",
     .text = "S107000001020304EF\n",
     .told = {"1: checksum 0xEF, should be 0xEE"},
     .records = 1},
    {.name = "TextAfterTheChecksum",
     .text = "S107000001020304EEFF\nS9030000FC \n",
     .told = {"1: text after the checksum"},
     .records = 2},
    {.name = "ARecordThatEndsBeforeItsChecksum",
     .text = "S1070000010203\nS1\nS9\n",
     .told = {"1: short record", "2: short record", "3: short record"},
     .records = 2},
    {.name = "ACountWithNoRoomForTheAddress",
     .text = "S10200FD\n",
     .told = {"1: short record"},
     .records = 0},
    {.name = "LinesThatAreNotRecords",
     .text = "s107000001020304EE\nS-\nS1-7\n",
     .told = {"1: not a record", "2: not a record", "3: not a record"},
     .records = 0},
    // Read as a record, as m2h always has, but no type of the format.
    {.name = "ALetterForAType",
     .text = "SA0300FC\n",
     .told = {"1: not a record"},
     .records = 1}, // What the line ends hide: a CR that ends no line; a run of Ctrl-Z at the
    // end is padding, a Ctrl-Z before more text a line that is no record.
    {.name = "CrOnlyLineEnds",
     .text = "S9030000FC\rS9030000FC\r",
     .told = {"1: CR without LF: what follows is read as part of this line"},
     .records = 1},
    {.name = "CrsBeforeTheLineEnd", .text = "S9030000FC\r\r\n", .told = {}, .records = 1},
    {.name = "CtrlZPadding", .text = "S9030000FC\r\n\x1A\x1A\x1A", .told = {}, .records = 1},
    {.name = "CtrlZBeforeMoreText",
     .text = "\x1A\nS9030000FC\n\x1A\r\n",
     .told = {"1: not a record", "3: not a record"},
     .records = 1},
};

class SRecordDamage : public ::testing::TestWithParam<testing::DamageCase> {};

TEST_P(SRecordDamage, IsToldFromTheLinesTheReaderReads) {
    // Reads the text in binary mode with an SRecordReader and gathers what it reports and how many
    // records it delivers.
    const auto damage = testing::damageOf<SRecordReader>(GetParam().text, InputMode::Binary);
    // The lists are compared exactly, so both the order and the wording of the messages matter.
    EXPECT_EQ(damage.told, GetParam().told);
    EXPECT_EQ(damage.records, GetParam().records);
}

INSTANTIATE_TEST_SUITE_P(Lines, SRecordDamage, ::testing::ValuesIn(kDamageCases), testing::rowName);

// The top bit of 0x80001234 is set; the test checks that the address comes back as that unsigned
// value.
TEST(SRecordReader, KeepsThirtyTwoBitAddressesUnsigned) {
    const auto records = readRecords("S30980001234AABBCCDDEE\n");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].address, 0x80001234u);
}

} // namespace
} // namespace pelrec
