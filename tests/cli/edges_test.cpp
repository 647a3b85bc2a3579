// SPDX-License-Identifier: MIT
// Where slips hide: each option on every path that takes it (the record-for-
// record path between the text formats, merge, a binary input placed by --base
// in a --rom), each default where it decides (a gap between data), and each
// limit exactly on it (a ROM exactly full, the longest record of each type,
// exactly as many warnings, conflicts or differences as are shown, crops that
// nest or touch, data that ends at 1 MiB, 16 MiB or the top of the 32 bits).
#include "command.h"
#include "fixtures.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace pelrec::testing {
namespace {

using pelrec::testing::operator<<;

// One-byte S3 records of the value at every other address from 0: as many
// runs as records, each one byte.
std::string spacedBytes(int count, char value) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += s3Record(static_cast<std::uint32_t>(2 * i), std::string(1, value));
    return text + "S70500000000FA\n";
}

// The warnings of many.hex's first lines, each not a record.
std::string notARecord(int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i)
        text += "pelrec: many.hex:" + std::to_string(i) + ": warning: not a record\n";
    return text;
}

// What merge tells of spacedBytes(count, ...) in a.mot and b.mot, each run.
std::string conflictLines(int count) {
    std::string lines;
    for (int i = 1; i <= count; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "pelrec: b.mot:%d: 0x%X-0x%X already set by a.mot:%d\n", i,
                      2 * (i - 1), 2 * (i - 1), i);
        lines += line;
    }
    return lines;
}

// 40 bytes, 0x01 at each odd offset below 2 * count, else 0x00: count ranges
// that differ from 40 zero bytes, of one byte each.
std::string oddOnes(int count) {
    std::string bytes(40, '\0');
    for (int i = 0; i < count; ++i) bytes[static_cast<std::size_t>(2 * i + 1)] = '\x01';
    return bytes;
}

// What compare shows of the first shown of those ranges.
std::string oddOnesShown(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
        char line[48];
        std::snprintf(line, sizeof line, "0x%04X-0x%04X: 00 / 01\n", 2 * i + 1, 2 * i + 1);
        lines += line;
    }
    return lines;
}

// pattern40 as S-records of 16 bytes.
const char* const kSixteenByteSRecords = "S21400000000070E151C232A31383F464D545B6269A3\n"
                                         "S21400001070777E858C939AA1A8AFB6BDC4CBD2D993\n"
                                         "S20C000020E0E7EEF5FC030A110F\n"
                                         "S804000000FB\n";

class Edges : public ::testing::TestWithParam<Case> {};

TEST_P(Edges, HoldOnEveryPath) {
    const TempDir dir;
    writeFixtures(dir);
    runCase(dir, GetParam());
}

const Case kCases[] = {
    // --- each option on the record-for-record path between the text formats ---------
    {.name = "RecordBytesFromHexToSRecords",
     .line = "pelrec convert --record-bytes 16 pattern40.hex -o out.mot",
     .holding = {{"out.mot", kSixteenByteSRecords}}},
    {.name = "RecordBytesFromSRecordsToHex",
     .line = "pelrec convert --record-bytes 16 pattern40.mot -o out.hex",
     .holding = {{"out.hex", ":020000020000FC\r\n"
                             ":1000000000070E151C232A31383F464D545B6269A8\r\n"
                             ":1000100070777E858C939AA1A8AFB6BDC4CBD2D998\r\n"
                             ":08002000E0E7EEF5FC030A1114\r\n"
                             ":00000001FF\r\n"}}},
    {.name = "RecordTypeFromHexToSRecords",
     .line = "pelrec convert --record-type S3 pattern40.hex -o out.mot",
     .holding = {{"out.mot",
                  "S3250000000000070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CBD2D94A\n"
                  "S30D00000020E0E7EEF5FC030A110E\n"
                  "S70500000000FA\n"}}},
    {.name = "RecordTypeFromSRecordsToHex",
     .line = "pelrec convert --record-type 04 pattern40.mot -o out.hex",
     .holding = {{"out.hex",
                  ":020000040000FA\r\n"
                  ":2000000000070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CBD2D950\r\n"
                  ":08002000E0E7EEF5FC030A1114\r\n"
                  ":00000001FF\r\n"}}},
    {.name = "StartFromSRecordsToHex",
     .line = "pelrec convert --start 0x195 pattern40.mot -o out.hex",
     .holding = {{"out.hex",
                  ":020000020000FC\r\n"
                  ":2000000000070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CBD2D950\r\n"
                  ":08002000E0E7EEF5FC030A1114\r\n"
                  ":040000030000019563\r\n"
                  ":00000001FF\r\n"}}},
    {.name = "CropFromSRecordsToHex",
     .line = "pelrec convert --crop 8-15 pattern40.mot -o out.hex",
     .holding = {{"out.hex", ":020000020000FC\r\n:08000800383F464D545B62696C\r\n:00000001FF\r\n"}}},
    {.name = "SwapFromHexToSRecords",
     .line = "pelrec convert --swap 2 pattern40.hex -o out.mot",
     .check = "objcopy -I binary -O binary --reverse-bytes=2 pattern40.bin s.bin && "
              "srec_cmp out.mot -motorola s.bin -binary"},
    {.name = "ChecksumFromHexToSRecords",
     .line = "pelrec convert --checksum crc32-be@0x28 pattern40.hex -o out.mot",
     .check = "srec_cat pattern40.hex -intel -crc32-b-e 0x28 -o c.mot -motorola && "
              "srec_cmp out.mot -motorola c.mot -motorola"},
    // --- each option of merge ----------------------------------------------------------
    {.name = "MergeFromTheBase",
     .line = "pelrec merge --base 0x08000000 flash.hex flash.mot -o out.bin",
     .sameAs = {{"out.bin", "expected-16k.bin"}}},
    {.name = "MergeStrict",
     .line = "pelrec merge --strict damaged.hex pattern40.mot -o out.mot",
     .status = 3,
     .err = "pelrec: damaged.hex:2: checksum 0x51, should be 0x50\n"
            "pelrec: damaged.hex:3: not a record\n"
            "pelrec: damaged.hex:4: short record\n",
     .absent = {"out.mot"}},
    {.name = "MergeRecordTypeBytesAndStart",
     .line =
         "pelrec merge --record-type S3 --record-bytes 16 --start 0x195 pattern40.hex -o out.mot",
     .holding = {{"out.mot", "S3150000000000070E151C232A31383F464D545B6269A2\n"
                             "S3150000001070777E858C939AA1A8AFB6BDC4CBD2D992\n"
                             "S30D00000020E0E7EEF5FC030A110E\n"
                             "S7050000019564\n"}}},
    {.name = "MergeRom",
     .line = "pelrec merge --rom 32k pattern40.hex -o out.bin && head -c 40 out.bin >first && "
             "wc -c <out.bin >size",
     .sameAs = {{"first", "pattern40.bin"}},
     .holding = {{"size", "32768\n"}}},
    {.name = "MergeRomBetweenTextFormats",
     .line = "pelrec merge --rom 32k pattern40.hex -o out.mot",
     .status = 64,
     .err = "pelrec: --rom has no effect on a conversion from Intel HEX to Motorola "
            "S-records\nRun pelrec --help for usage.\n"},
    {.name = "MergeFrom",
     .line = "cp pattern40.hex x.bin && pelrec merge --from hex x.bin -o out.mot",
     .sameAs = {{"out.mot", "pattern40.mot"}}},
    {.name = "MergeSwap",
     .line = "pelrec merge --swap 2 pattern40.hex -o out.mot",
     .check = "objcopy -I binary -O binary --reverse-bytes=2 pattern40.bin s.bin && "
              "srec_cmp out.mot -motorola s.bin -binary"},
    // The gap before the checksum holds the fill, 0x00 here.
    {.name = "MergeChecksumOverTheFill",
     .line = "pelrec merge --checksum sum16-le@0x30 --fill 0 pattern40.hex -o out.bin",
     .check = "/usr/bin/python3 -c \"import sys; d = open('pattern40.bin', 'rb').read() + "
              "bytes(8); o = open('out.bin', 'rb').read(); sys.exit(o != d + (sum(d) % "
              "65536).to_bytes(2, 'little') + bytes(16384 - 0x32))\""},
    // --- a binary input placed by --base in a --rom ------------------------------------
    // Its size counts from the base: 16 KiB at 0x08000000 fills the 16 KiB ROM.
    {.name = "BinaryAtTheBaseFillsItsRom",
     .line = "pelrec convert --base 0x08000000 --rom 16k expected-16k.bin -o out.hex && "
             "pelrec convert --base 0x08000000 out.hex -o back.bin",
     .sameAs = {{"back.bin", "expected-16k.bin"}}},
    {.name = "BinaryAtTheBasePastItsRom",
     .line = "pelrec convert --base 0x08000000 --rom 16k big.bin -o out.hex",
     .status = 2,
     .err = "pelrec: big.bin: 16385 bytes do not fit the 16 KiB ROM\n",
     .absent = {"out.hex"}},
    // --- defaults where they decide ----------------------------------------------------
    // A dump of the whole ROM against a file with a gap: --fill 0xFF says the gap is erased.
    {.name = "CompareDumpWithAnErasedGap",
     .line =
         "pelrec convert --crop 0-15 --crop 0x20-0x27 pattern40.hex -o part.mot && "
         "{ head -c 16 pattern40.bin; head -c 16 /dev/zero | tr '\\0' '\\377'; "
         "tail -c 8 pattern40.bin; } >dump.bin && pelrec compare --fill 0xFF dump.bin part.mot"},
    {.name = "CompareDumpWithAZeroedGap",
     .line = "pelrec convert --crop 0-15 --crop 0x20-0x27 pattern40.hex -o part.mot && "
             "{ head -c 16 pattern40.bin; head -c 16 /dev/zero; tail -c 8 pattern40.bin; } "
             ">dump.bin && pelrec compare --fill 0xFF dump.bin part.mot",
     .status = 4,
     .out = "0x0010-0x001F: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 / FF FF FF FF FF "
            "FF FF FF FF FF FF FF FF FF FF FF\n1 range differs, 16 bytes\n"},
    // The checksum sums the erased bytes of the gap before it.
    {.name = "ChecksumOverTheDefaultFill",
     .line = "pelrec convert --checksum sum16-le@0x30 pattern40.hex -o out.bin",
     .check = "/usr/bin/python3 -c \"import sys; d = open('pattern40.bin', 'rb').read() + "
              "b'\\xff' * 8; o = open('out.bin', 'rb').read(); sys.exit(o != d + (sum(d) % "
              "65536).to_bytes(2, 'little') + b'\\xff' * (16384 - 0x32))\""},
    // --- limits, exactly on them -------------------------------------------------------
    // Data up to the ROM's last byte: in the ROM named, and the ROM by default.
    {.name = "TextExactlyFillingTheRom",
     .line = "pelrec convert --base 0x3FD8 pattern40.bin -o top.hex && "
             "pelrec convert top.hex --rom 16k -o out.bin && pelrec convert top.hex -o dflt.bin "
             "&& tail -c 40 out.bin >last && wc -c <out.bin >size && wc -c <dflt.bin >dsize",
     .sameAs = {{"last", "pattern40.bin"}},
     .holding = {{"size", "16384\n"}, {"dsize", "16384\n"}}},
    {.name = "BinaryExactlyTheRom",
     .line = "pelrec convert --rom 16k expected-16k.bin -o out.hex && "
             "pelrec convert --rom 16k out.hex -o back.bin",
     .sameAs = {{"back.bin", "expected-16k.bin"}}},
    // The longest record of each type, written and read back.
    {.name = "LongestIntelRecord",
     .line = "pelrec convert --record-bytes 255 expected-16k.bin -o out.hex && "
             "grep -c '^:FF' out.hex >full && pelrec convert out.hex -o back.mot",
     .holding = {{"full", "64\n"}},
     .check = "srec_cmp back.mot -motorola expected-16k.bin -binary"},
    {.name = "LongestS1Record",
     .line = "pelrec convert --record-type S1 --record-bytes 252 expected-16k.bin -o out.mot && "
             "grep -c '^S1FF' out.mot >full && pelrec convert out.mot -o back.hex",
     .holding = {{"full", "65\n"}},
     .check = "srec_cmp back.hex -intel expected-16k.bin -binary"},
    {.name = "LongestS2Record",
     .line = "pelrec convert --record-bytes 251 expected-16k.bin -o out.mot && "
             "grep -c '^S2FF' out.mot >full && pelrec convert out.mot -o back.hex",
     .holding = {{"full", "65\n"}},
     .check = "srec_cmp back.hex -intel expected-16k.bin -binary"},
    {.name = "LongestS3Record",
     .line = "pelrec convert --record-type S3 --record-bytes 250 expected-16k.bin -o out.mot && "
             "grep -c '^S3FF' out.mot >full && pelrec convert out.mot -o back.hex",
     .holding = {{"full", "65\n"}},
     .check = "srec_cmp back.hex -intel expected-16k.bin -binary"},
    {.name = "OneByteMoreThanAnS3Record",
     .line = "pelrec convert --record-type S3 --record-bytes 251 pattern40.bin -o out.mot",
     .status = 64,
     .err = "pelrec: --record-bytes 251 is more than an S3 record holds (250)\n"
            "Run pelrec --help for usage.\n",
     .absent = {"out.mot"}},
    // Exactly as many warnings as are shown: no count; one more: the count.
    {.name = "WarningsExactlyAsManyAsShown",
     .line = "{ for i in 1 2 3 4 5; do echo junk; done; cat pattern40.hex; } >many.hex && "
             "pelrec convert many.hex -o out.mot",
     .err = notARecord(5),
     .sameAs = {{"out.mot", "pattern40.mot"}}},
    {.name = "WarningsOneMoreThanShown",
     .line = "{ for i in 1 2 3 4 5 6; do echo junk; done; cat pattern40.hex; } >many.hex && "
             "pelrec convert many.hex -o out.mot",
     .err = notARecord(5) +
            "pelrec: many.hex: warning: 6 damaged lines in all; check lists every one, "
            "--strict refuses them\n",
     .sameAs = {{"out.mot", "pattern40.mot"}}},
    {.name = "ConflictsExactlyAsManyAsShown",
     .line = "pelrec merge a.mot b.mot -o out.hex",
     .status = 4,
     .err = conflictLines(10),
     .files = {{"a.mot", spacedBytes(10, '\x11')}, {"b.mot", spacedBytes(10, '\x22')}},
     .absent = {"out.hex"}},
    {.name = "ConflictsOneMoreThanShown",
     .line = "pelrec merge a.mot b.mot -o out.hex",
     .status = 4,
     .err = conflictLines(10) + "pelrec: 11 conflicts in all\n",
     .files = {{"a.mot", spacedBytes(11, '\x11')}, {"b.mot", spacedBytes(11, '\x22')}},
     .absent = {"out.hex"}},
    {.name = "DifferencesExactlyAsManyAsShown",
     .line = "pelrec compare zero.bin odd.bin",
     .status = 4,
     .out = oddOnesShown(16) + "16 ranges differ, 16 bytes\n",
     .files = {{"zero.bin", std::string(40, '\0')}, {"odd.bin", oddOnes(16)}}},
    {.name = "DifferencesOneMoreThanShown",
     .line = "pelrec compare zero.bin odd.bin",
     .status = 4,
     .out = oddOnesShown(16) + "17 ranges differ, 17 bytes (the first 16 shown)\n",
     .files = {{"zero.bin", std::string(40, '\0')}, {"odd.bin", oddOnes(17)}}},
    {.name = "DifferingBytesExactlyAsManyAsShown",
     .line = "pelrec compare zero.bin ones.bin",
     .status = 4,
     .out = "0x0004-0x0013: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 / 01 01 01 01 01 01 "
            "01 01 01 01 01 01 01 01 01 01\n1 range differs, 16 bytes\n",
     .files = {{"zero.bin", std::string(40, '\0')},
               {"ones.bin",
                std::string(4, '\0') + std::string(16, '\x01') + std::string(20, '\0')}}},
    {.name = "DifferingBytesOneMoreThanShown",
     .line = "pelrec compare zero.bin ones.bin",
     .status = 4,
     .out = "0x0004-0x0014: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ... / 01 01 01 01 "
            "01 01 01 01 01 01 01 01 01 01 01 01 ...\n1 range differs, 17 bytes\n",
     .files = {{"zero.bin", std::string(40, '\0')},
               {"ones.bin",
                std::string(4, '\0') + std::string(17, '\x01') + std::string(19, '\0')}}},
    // Crops that nest, touch, or end on a record's first byte.
    {.name = "CropInsideAnother",
     .line = "pelrec convert --crop 0-0x1F --crop 8-15 pattern40.hex -o out.mot && "
             "pelrec convert --crop 8-15 --crop 0-0x1F pattern40.bin -o bin.mot",
     .holding = {{"out.mot",
                  "S22400000000070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CBD2D94B\n"
                  "S804000000FB\n"}},
     .check = "cmp out.mot bin.mot"},
    {.name = "CropsThatTouch",
     .line = "pelrec convert --crop 0-7 --crop 8-15 pattern40.hex -o out.mot",
     .holding = {{"out.mot", "S21400000000070E151C232A31383F464D545B6269A3\nS804000000FB\n"}}},
    {.name = "CropOfOneByte",
     .line = "pelrec convert --crop 0x20-0x20 pattern40.hex -o out.mot",
     .holding = {{"out.mot", "S205000020E0FA\nS804000000FB\n"}}},
    {.name = "CropEndingOnARecordsFirstByte",
     .line = "pelrec convert --crop 0x18-0x20 pattern40.hex -o out.mot",
     .holding = {{"out.mot", "S20D000018A8AFB6BDC4CBD2D9E0F6\nS804000000FB\n"}}},
    // Data that ends on the last byte a record kind reaches, and one byte past it.
    {.name = "DataEndingAtTheLastSegmentByte",
     .line = "pelrec convert --base 0xFFFD8 pattern40.bin -o out.hex && head -1 out.hex >first",
     .holding = {{"first", ":020000020000FC\r\n"}}},
    {.name = "DataEndingAtOneMebibyte",
     .line = "pelrec convert --base 0xFFFD9 pattern40.bin -o out.hex && head -1 out.hex >first",
     .holding = {{"first", ":02000004000FEB\r\n"}}},
    {.name = "DataEndingAtTheLastS2Byte",
     .line = "pelrec convert --base 0xFFFFD8 pattern40.bin -o out.mot && tail -1 out.mot >last",
     .holding = {{"last", "S804000000FB\n"}}},
    {.name = "DataEndingAtSixteenMebibytes",
     .line = "pelrec convert --base 0xFFFFD9 pattern40.bin -o out.mot && tail -1 out.mot >last",
     .holding = {{"last", "S70500000000FA\n"}}},
    // The last byte of the 32 bits holds data, read back from records; past it, not.
    {.name = "DataEndingAtTheTop",
     .line = "pelrec convert --base 0xFFFFFFD8 pattern40.bin -o out.mot && "
             "pelrec convert out.mot -o out.hex",
     .holding = {{"out.mot",
                  "S325FFFFFFD800070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CBD2D975\n"
                  "S30DFFFFFFF8E0E7EEF5FC030A1139\n"
                  "S70500000000FA\n"},
                 {"out.hex",
                  ":02000004FFFFFC\r\n"
                  ":20FFD80000070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CBD2D979\r\n"
                  ":08FFF800E0E7EEF5FC030A113D\r\n"
                  ":00000001FF\r\n"}}},
    {.name = "DataOneBytePastTheTop",
     .line = "pelrec convert --base 0xFFFFFFD9 pattern40.bin -o out.mot",
     .status = 5,
     .err = "pelrec: pattern40.bin: its bytes from offset 0x27 on lie past 0xFFFFFFFF\n",
     .absent = {"out.mot"}},
    {.name = "ChecksumEndingAtTheTop",
     .line = "pelrec convert --base 0xFFFFFFD0 --checksum crc32-le@0xFFFFFFFC pattern40.bin "
             "-o out.hex && tail -2 out.hex >last",
     // The CRC-32 of pattern40 and four erased bytes, low byte first.
     .holding = {{"last", ":04FFFC00A55EA80254\r\n:00000001FF\r\n"}}},
    {.name = "ChecksumOneBytePastTheTop",
     .line = "pelrec convert --base 0xFFFFFFD0 --checksum crc32-le@0xFFFFFFFD pattern40.bin "
             "-o out.hex",
     .status = 5,
     .err = "pelrec: pattern40.bin: a checksum at 0xFFFFFFFD runs past 0xFFFFFFFF\n",
     .absent = {"out.hex"}},
};

INSTANTIATE_TEST_SUITE_P(Lines, Edges, ::testing::ValuesIn(kCases), rowName);

} // namespace
} // namespace pelrec::testing
