// SPDX-License-Identifier: MIT
// pelrec info and check: what a file holds, and which of its lines are damaged.
#include "command.h"
#include "fixtures.h"
#include "jsonkeys.h"
#include "rows.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace pelrec::testing {
namespace {

using pelrec::testing::operator<<;

class Report : public ::testing::Test {
  protected:
    void SetUp() override { writeFixtures(dir); }
    TempDir dir;
};

// Lines of info and check, each with all it writes.
class ReportLines : public ::testing::TestWithParam<Case> {};

TEST_P(ReportLines, TellWhatTheFilesHold) {
    const TempDir dir;
    writeFixtures(dir);
    runCase(dir, GetParam());
}

const Case kCases[] = {
    {.name = "InfoShowsRecordsRangesAndTooSmallRoms",
     .line = "pelrec info two-ranges.hex",
     .out = "two-ranges.hex: Intel HEX\n"
            "  records: 00 x2, 01 x1, 02 x1\n"
            "  start: none\n"
            "  0x00010-0x0001F  16 bytes\n"
            "  0x1A000-0x1A003  4 bytes\n"
            "  total: 20 bytes\n"
            "  wrong checksums: 0\n"
            "  skipped lines: 0\n"
            "  short records: 0\n"
            "  overlaps: 0\n"
            // The 128 KiB binary convert writes, as Python sums it.
            "  sums over 0x0-0x1FFFF, gaps 0xFF: sum8 0x96, sum16 0xEC96, crc32 0x814300F0\n"
            "  ROM too small: 16k 32k 64k\n"},
    // info counts an input's damage in its summary and does not also tell it
    // on standard error: not the warnings convert shows, nor their count past
    // the first few, nor that a text holds no record.
    // The sums are Python's of the 16 KiB binary convert writes.
    {.name = "InfoCountsDamageWithoutTellingIt",
     .line = "pelrec info damaged.hex",
     .out = "damaged.hex: Intel HEX\n"
            "  records: 00 x2, 01 x1, 02 x1\n"
            "  start: none\n"
            "  0x00000-0x00022  35 bytes\n"
            "  total: 35 bytes\n"
            "  wrong checksums: 1\n"
            "  skipped lines: 1\n"
            "  short records: 1\n"
            "  overlaps: 0\n"
            "  sums over 0x0-0x3FFF, gaps 0xFF: sum8 0x68, sum16 0xAD68, crc32 0x75FC6DFD\n"
            "  ROM too small: none\n"},
    {.name = "InfoCountsMoreDamageThanConvertShows",
     .line = "pelrec info many.hex",
     .out = "many.hex: Intel HEX\n"
            "  records: 00 x4, 01 x1\n"
            "  start: none\n"
            "  0x00000-0x00001  2 bytes\n"
            "  total: 2 bytes\n"
            "  wrong checksums: 1\n"
            "  skipped lines: 3\n"
            "  short records: 1\n"
            "  overlaps: 1\n"
            "  sums over 0x0-0x3FFF, gaps 0xFF: sum8 0x87, sum16 0xBE87, crc32 0x29779440\n"
            "  ROM too small: none\n",
     .files = {{"many.hex",
                ":0100000042BE\n:0100010042BC\nx\ny\nz\n:01000200\n:0100000043BC\n:00000001FF\n"}}},
    {.name = "InfoCountsTheLinesOfATextWithoutARecord",
     .line = "pelrec info notes.hex",
     .out = "notes.hex: Intel HEX\n"
            "  records: none\n"
            "  start: none\n"
            "  total: 0 bytes\n"
            "  wrong checksums: 0\n"
            "  skipped lines: 2\n"
            "  short records: 0\n"
            "  overlaps: 0\n"
            // convert writes no binary of it: no sums, and why.
            "  sums: none, as convert writes no binary: holds no record, read as Intel HEX\n"
            "  ROM too small: none\n"},
    {.name = "InfoAsJsonCountsDamageInSRecordsWithoutTellingIt",
     .line = "pelrec info --json damaged.s19",
     .out = "{\"file\":\"damaged.s19\",\"format\":\"mot\",\"records\":{\"S0\":1,\"S1\":2,\"S9\":1},"
            "\"ranges\":[{\"first\":0,\"last\":3,\"bytes\":4}],\"start\":null,\"total\":4,"
            "\"wrong_checksums\":1,\"skipped_lines\":0,\"short_records\":1,\"overlaps\":0,"
            "\"rom_too_small\":[],\"sums\":{\"first\":0,\"last\":16383,\"fill\":255,\"sum8\":14,"
            "\"sum16\":48142,\"crc32\":4191502347},\"sums_reason\":null}\n",
     .files = {{"damaged.s19",
                "S00600004844521B\nS107000001020304EF\nS1070000010203\nS9030000FC\n"}}},
    // Each --checksum NAME over the bytes the sums are of: here "123456789",
    // whose values are the catalogue's check values; a kind of whole 32-bit
    // words says why it has none, and a file without sums gives none.
    {.name = "InfoNamesChecksumsOverTheSumsBytes",
     .line = "pelrec info --no-pad --checksum CRC-16/MODBUS --checksum crc-16/ccitt-false "
             "--checksum stm32-crc --checksum adler32 --checksum sum8-neg check.bin && "
             "pelrec info --checksum crc32 --json notes.hex",
     .out = "check.bin: binary\n"
            "  0x00000-0x00008  9 bytes\n"
            "  total: 9 bytes\n"
            "  sums over 0x0-0x8, gaps 0xFF: sum8 0xDD, sum16 0x01DD, crc32 0xCBF43926\n"
            "  CRC-16/MODBUS: 0x4B37\n"
            "  CRC-16/IBM-3740: 0x29B1\n"
            "  stm32-crc: none, 9 bytes are not whole 32-bit words\n"
            "  adler32: 0x091E01DE\n"
            "  sum8-neg: 0x23\n"
            "  ROM too small: none\n"
            "{\"file\":\"notes.hex\",\"format\":\"hex\",\"records\":{},\"ranges\":[],"
            "\"start\":null,\"total\":0,\"wrong_checksums\":0,\"skipped_lines\":2,"
            "\"short_records\":0,\"overlaps\":0,\"rom_too_small\":[],\"sums\":null,"
            "\"sums_reason\":\"holds no record, read as Intel HEX\","
            "\"checksums\":[{\"name\":\"crc32\",\"value\":null}]}\n",
     .files = {{"check.bin", "123456789"}}},
    {.name = "MissingFileIsToldAndTheRestGoOn",
     .line = "pelrec info nothing.hex pattern40.hex",
     .status = 1,
     .err = "pelrec: nothing.hex: No such file or directory\n",
     .outStart = "pattern40.hex: Intel HEX\n "},
    {.name = "CheckListsEachDamagedLine",
     .line = "pelrec check damaged.hex pattern40.hex",
     .status = 3,
     .err = "pelrec: damaged.hex:2: checksum 0x51, should be 0x50\n"
            "pelrec: damaged.hex:3: not a record\n"
            "pelrec: damaged.hex:4: short record\n"},
    {.name = "CheckFindsDamageInSRecords",
     .line = "pelrec check damaged.s19",
     .status = 3,
     .err = "pelrec: damaged.s19:2: checksum 0xEF, should be 0xEE\n"
            "pelrec: damaged.s19:3: short record\n",
     .files = {{"damaged.s19",
                "S00600004844521B\nS107000001020304EF\nS1070000010203\nS9030000FC\n"}}},
    // The format comes from the records past a damaged first line, by name or not.
    {.name = "CheckOfAFileWithADamagedFirstLine",
     .line = "pelrec check late.hex",
     .status = 3,
     .err = "pelrec: late.hex:1: not a record\n"},
    {.name = "CheckOfAStreamWithADamagedFirstLine",
     .line = "pelrec check - <late.hex",
     .status = 3,
     .err = "pelrec: standard input:1: not a record\n"},
    {.name = "CheckRefusesATextWithoutARecord",
     .line = "pelrec check notes.hex",
     .status = 3,
     .err = "pelrec: notes.hex:1: not a record\n"
            "pelrec: notes.hex:3: not a record\n"
            "pelrec: notes.hex: holds no record, read as Intel HEX\n"},
    // A binary input has no lines to check: an endless one is not read to its end.
    {.name = "CheckOfAnEndlessBinaryStreamEndsAtOnce",
     .line = "timeout 20 \"$PELREC\" check - </dev/zero"},
    {.name = "CheckIsSilentOnUndamagedFiles",
     .line = "cat pattern40.mot | pelrec check pattern40.hex flash.mot pattern40.bin -"},
};

INSTANTIATE_TEST_SUITE_P(Lines, ReportLines, ::testing::ValuesIn(kCases), rowName);

TEST_F(Report, InfoAsJsonHoldsTheSame) {
    const Ran run = sh(dir, "pelrec info --json two-ranges.hex damaged.hex pattern40.bin");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, ""); // the damage is counted, not also told
    std::vector<nlohmann::json> objects;
    std::size_t at = 0;
    for (std::size_t end; (end = run.out.find('\n', at)) != std::string::npos; at = end + 1)
        objects.push_back(nlohmann::json::parse(run.out.substr(at, end - at)));
    ASSERT_EQ(objects.size(), 3u);

    const nlohmann::json& two = objects[0];
    EXPECT_EQ(member(two, "file"), "two-ranges.hex");
    EXPECT_EQ(member(two, "format"), "hex");
    EXPECT_EQ(member(two, "records"), nlohmann::json({{"00", 2}, {"01", 1}, {"02", 1}}));
    ASSERT_EQ(member(two, "ranges").size(), 2u);
    EXPECT_EQ(element(member(two, "ranges"), 0),
              nlohmann::json({{"first", 0x10}, {"last", 0x1F}, {"bytes", 16}}));
    EXPECT_EQ(element(member(two, "ranges"), 1),
              nlohmann::json({{"first", 0x1A000}, {"last", 0x1A003}, {"bytes", 4}}));
    EXPECT_EQ(member(two, "start"), nullptr);
    EXPECT_EQ(member(two, "total"), 20);
    EXPECT_EQ(member(two, "rom_too_small"), nlohmann::json({"16k", "32k", "64k"}));

    const nlohmann::json& damaged = objects[1];
    EXPECT_EQ(member(damaged, "wrong_checksums"), 1);
    EXPECT_EQ(member(damaged, "skipped_lines"), 1);
    EXPECT_EQ(member(damaged, "short_records"), 1);
    EXPECT_EQ(member(damaged, "overlaps"), 0);

    const nlohmann::json& binary = objects[2];
    EXPECT_EQ(member(binary, "format"), "bin");
    EXPECT_EQ(member(binary, "records"), nlohmann::json::object());
    EXPECT_EQ(member(binary, "total"), 40);
    EXPECT_EQ(member(binary, "rom_too_small"), nlohmann::json::array());
}

// A binary stream's length is what it holds, counted as it is read.
TEST_F(Report, InfoOfABinaryStreamCountsItsBytes) {
    const Ran file = sh(dir, "head -c 20000 /dev/zero >z.bin && pelrec info z.bin");
    const Ran stream = sh(dir, "head -c 20000 /dev/zero | pelrec info --from bin -");
    EXPECT_EQ(stream.status, 0) << stream.err;
    EXPECT_EQ(file.err + stream.err, "");
    EXPECT_EQ(stream.out, "standard input" + file.out.substr(file.out.find(':')));
    EXPECT_NE(file.out.find("  total: 20000 bytes\n"), std::string::npos) << file.out;
}

// Lines of a letter type are not records; each letter is counted apart from
// the others, never under a shared key.
TEST_F(Report, InfoCountsEachSRecordTypeUnderItsOwnKey) {
    writeFile(dir / "letters.mot", "S00600004844521B\nS107000001020304EE\nSA030000FC\nSQ030000FC\n"
                                   "Sa030000FC\nSA030000FC\nS9030000FC\n");
    const Ran run = sh(dir, "pelrec info --json letters.mot");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const nlohmann::json info = nlohmann::json::parse(run.out);
    EXPECT_EQ(member(info, "records"),
              nlohmann::json({{"S0", 1}, {"S1", 1}, {"S9", 1}, {"SA", 2}, {"SQ", 1}, {"Sa", 1}}));
    EXPECT_EQ(member(info, "skipped_lines"), 4);
    const std::string text = sh(dir, "pelrec info letters.mot").out;
    EXPECT_NE(text.find("\n  records: S0 x1, S1 x1, S9 x1, SA x2, SQ x1, Sa x1\n"),
              std::string::npos)
        << text;
}

// Any name is a JSON string: valid UTF-8 as it is, other bytes as the Latin-1
// characters they are, control characters escaped; and printed text escapes
// what could break its line.
TEST_F(Report, NamesOfAnyBytesStayOnTheirLine) {
    const std::string name = "caf\xC3\xA9 \xFF\n.hex";
    writeFile(dir / name, dataFile("pattern40.hex"));
    const Ran json = sh(dir, "pelrec info --json \"$(printf 'caf\\303\\251 \\377\\n.hex')\"");
    ASSERT_EQ(json.status, 0) << json.err;
    ASSERT_EQ(json.out.find('\n'), json.out.size() - 1) << json.out;
    EXPECT_EQ(member(nlohmann::json::parse(json.out), "file"), "caf\xC3\xA9 \xC3\xBF\n.hex");
    const Ran text = sh(dir, "pelrec info \"$(printf 'caf\\303\\251 \\377\\n.hex')\"");
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')), "caf\xC3\xA9 \xFF\\n.hex: Intel HEX");
}

// Runs of bytes that records of one file set twice to different values, as
// info counts them; the same bytes twice are no overlap.
struct OverlapCase {
    const char* name;
    const char* file;
    const char* records;
    int overlaps;
};

const OverlapCase kOverlapCases[] = {
    {.name = "DifferentBytes",
     .file = "o.hex",
     .records = ":0400000001020304F2\n:020002000A0BE7\n:00000001FF\n",
     .overlaps = 1},
    {.name = "SameBytesTwice",
     .file = "o.hex",
     .records = ":020010000506E3\n:020010000506E3\n:00000001FF\n",
     .overlaps = 0},
    {.name = "TwoRunsInOneRecord",
     .file = "o.mot",
     .records = "S104000109F1\nS104000309EF\nS107000001020304EE\nS10500200102D7\n"
                "S10500200102D7\nS9030000FC\n",
     .overlaps = 2},
    // Addresses are compared after the segment records: 0x0001:0000 is 0x10.
    {.name = "UnderASegment",
     .file = "o.hex",
     .records = ":0400100001020304E2\n:020000020001FB\n:040000000A0B0304E0\n:00000001FF\n",
     .overlaps = 1},
};

class Overlaps : public Report, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(Overlaps, InfoCountsThem) {
    const OverlapCase& c = GetParam();
    writeFile(dir / c.file, c.records);
    const Ran text = sh(dir, std::string("pelrec info ") + c.file);
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.err, "");
    EXPECT_NE(
        text.out.find("\n  short records: 0\n  overlaps: " + std::to_string(c.overlaps) + "\n"),
        std::string::npos)
        << text.out;
    const Ran json = sh(dir, std::string("pelrec info --json ") + c.file);
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.err, "");
    EXPECT_EQ(member(nlohmann::json::parse(json.out), "overlaps"), c.overlaps);
}

INSTANTIATE_TEST_SUITE_P(Files, Overlaps, ::testing::ValuesIn(kOverlapCases), rowName);

// The start address as the converted outputs carry it: S7's 0x08000000.
TEST_F(Report, InfoShowsTheStartAddress) {
    const Ran run = sh(dir, "pelrec info flash.mot && pelrec info --json flash.mot");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("\n  start: 0x8000000\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"start\":134217728,"), std::string::npos) << run.out;
}

} // namespace
} // namespace pelrec::testing
