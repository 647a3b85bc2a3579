// SPDX-License-Identifier: MIT
// The memory formats through the command: TI-TXT and Verilog memories read
// and written, MIF, COE and C headers written, each known by --from and --to,
// by its extension and, for the two read, by its content; the word options
// and --c-name where they do something, and refused where they do not.
#include "command.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace pelrec::testing {
namespace {

using pelrec::testing::operator<<;

// Seven bytes at 0x100: an odd length, so that the last word of two is partly set.
const std::string kSeven = ":020000020000FC\n:0701000001020304050607DC\n:00000001FF\n";
// The TI-TXT that kSeven becomes when written: an @ADDR line, the bytes as spaced hex pairs on one
// line, and the q that closes the file. The rows expect exactly this text, so a change in how the
// writer spaces or pads must be made here too. TiTxtAboveSixteenBits shows the address growing to
// six digits once it passes 0xFFFF.
constexpr char kSevenTiTxt[] = "@0100\n01 02 03 04 05 06 07\nq\n";
// The Verilog memory of the same bytes: the @ADDR has eight digits and nothing ends the file.
// These two differences from kSevenTiTxt are all a reader has to tell the formats apart by
// content, and VmemKnownByItsContent and VmemOfBytesKnownFromTiTxt depend on them.
constexpr char kSevenVmem[] = "@00000100\n01 02 03 04 05 06 07\n";
// The same bytes as a library-made Intel HEX file, as convert writes them.
constexpr char kSevenHex[] = ":020000020000FC\r\n:0701000001020304050607DC\r\n:00000001FF\r\n";

// Fixture for the rows of kCases. Each Case gives a shell line together with its standard input,
// the files made before it, and the status, output, messages and files expected after it (holding
// for bytes a file must have, absent for files that must not exist); runCase runs and checks it.
class MemoryTexts : public ::testing::TestWithParam<Case> {};

TEST_P(MemoryTexts, LeaveTheFilesAndSayWhy) {
    // A fresh directory for each row, so a file that one row writes, such as out.hex, cannot
    // satisfy or spoil another row's holding or absent check.
    const TempDir dir;
    runCase(dir, GetParam());
}

// With words, an address counts words, not bytes: kSeven's 0x100 becomes 0x80 for words of two,
// 0x40 for four and 0x20 for eight. Seven bytes fill three words of two and half of a fourth,
// hence FF07 little-endian and a warning at 0x106. In the MIF, 128 filled words plus those four
// give a DEPTH of 132. --address-unit scales the same way: record address 0x10 times 2 is byte
// 0x20, so the output is "@0020".
const Case kCases[] = {
    {.name = "TiTxtWritten",
     .line = "pelrec convert --to ti-txt in.hex -o -",
     .out = kSevenTiTxt,
     .files = {{"in.hex", kSeven}}},
    // Its own name is .txt, which no reader guesses from.
    {.name = "TiTxtNamedAfterItsInput",
     .line = "pelrec convert --to ti-txt in.hex",
     .files = {{"in.hex", kSeven}},
     .holding = {{"in.txt", kSevenTiTxt}}},
    {.name = "TiTxtKnownByItsContent",
     .line = "pelrec convert - --to hex -o -",
     .input = kSevenTiTxt,
     .out = kSevenHex},
    {.name = "TiTxtInATxtFileByItsContent",
     .line = "pelrec convert fw.txt -o out.hex",
     .files = {{"fw.txt", kSevenTiTxt}},
     .holding = {{"out.hex", kSevenHex}}},
    {.name = "TiTxtAboveSixteenBits",
     .line = "pelrec convert --to ti-txt --base 0x12345 in.bin -o -",
     .out = "@012345\n01 02 03\nq\n",
     .files = {{"in.bin", "\x01\x02\x03"}}},
    {.name = "TiTxtDamageTold",
     .line = "pelrec convert --from ti-txt fw.txt -o out.hex",
     .err = "pelrec: fw.txt:2: warning: \"0x\" is neither a hex byte, an @ADDR nor q\n",
     .files = {{"fw.txt", "@0100\n01 0x 02\nq\n"}},
     .holding = {{"out.hex", ":020000020000FC\r\n:020100000102FA\r\n:00000001FF\r\n"}}},
    {.name = "TiTxtDamageRefusedUnderStrict",
     .line = "pelrec convert --strict fw.txt -o out.hex",
     .status = 3,
     .err = "pelrec: fw.txt:4: text after the q that ends TI-TXT\n",
     .files = {{"fw.txt", "@0100\n01 02\nq\nxx\n"}},
     .absent = {"out.hex"}},
    {.name = "VmemWritten",
     .line = "pelrec convert in.hex -o out.vmem && cat out.vmem",
     .out = kSevenVmem,
     .files = {{"in.hex", kSeven}}},
    {.name = "VmemKnownByItsContent",
     .line = "pelrec convert - --to hex -o -",
     .input = std::string("// from a test bench\n") + kSevenVmem,
     .out = kSevenHex},
    // Eight digits and no q: objcopy's memory of bytes, not TI-TXT.
    {.name = "VmemOfBytesKnownFromTiTxt",
     .line = "pelrec info -",
     .input = kSevenVmem,
     .out = "standard input: Verilog memory\n  start: none\n  0x00100-0x00106  7 bytes\n"
            "  total: 7 bytes\n  sums over 0x0-0x3FFF, gaps 0xFF: sum8 0x23, sum16 0xB923, crc32 "
            "0x464774F6\n"
            "  ROM too small: none\n"},
    {.name = "VmemOfWordsLittleEndian",
     .line = "pelrec convert --word-width 2 --word-order le in.hex -o -  --to vmem",
     .err = "pelrec: standard output: warning: 1 word of 2 bytes only partly set, the rest "
            "filled with 0xFF (--fill), the first at 0x106\n",
     .out = "@00000080\n0201 0403 0605 FF07\n",
     .files = {{"in.hex", kSeven}}},
    {.name = "VmemOfWordsFilledAsAsked",
     .line = "pelrec convert --word-width 4 --fill 0 in.hex -o - --to vmem 2>/dev/null",
     .out = "@00000040\n01020304 05060700\n",
     .files = {{"in.hex", kSeven}}},
    {.name = "VmemOfWordsReadBack",
     .line = "pelrec convert --word-width 2 --word-order LE in.vmem -o - --to hex",
     .out = ":020000020000FC\r\n:0801000001020304050607FFDC\r\n:00000001FF\r\n",
     .files = {{"in.vmem", "@00000080\n0201 0403 0605 FF07\n"}}},
    {.name = "MifWritten",
     .line = "pelrec convert --word-width 2 --fill 0 in.hex -o out.mif 2>/dev/null && cat out.mif",
     .out = "DEPTH = 132;\nWIDTH = 16;\nADDRESS_RADIX = HEX;\nDATA_RADIX = HEX;\nCONTENT BEGIN\n"
            "[0000..007F]: 0000;\n0080: 0102 0304 0506 0700;\nEND;\n",
     .files = {{"in.hex", kSeven}}},
    {.name = "MifAsDeepAsTheRom",
     .line = "pelrec convert --rom 16k in.hex -o - --to mif | head -1",
     .out = "DEPTH = 16384;\n",
     .files = {{"in.hex", kSeven}}},
    {.name = "MifDataPastTheRom",
     .line = "pelrec convert --rom 16k --to mif in.hex -o out.mif",
     .status = 5,
     .err = "pelrec: in.hex:1: data at 0x4000 lies past the 16 KiB ROM\n",
     .files = {{"in.hex", ":01400000556A\n:00000001FF\n"}},
     .absent = {"out.mif"}},
    {.name = "CoeWritten",
     .line = "pelrec convert --to coe in.bin -o -",
     .out = "memory_initialization_radix=16;\nmemory_initialization_vector=\n01, 02, 03;\n",
     .files = {{"in.bin", "\x01\x02\x03"}}},
    // Every word of a COE is spelt, as a binary output's bytes are.
    {.name = "CoePastSixteenMiB",
     .line = "pelrec convert --to coe in.hex -o out.coe",
     .status = 5,
     .err = "pelrec: in.hex:2: data at 0x1000000 lies past 16 MiB, the most a COE output holds; "
            "--crop or --base keeps less\n",
     .files = {{"in.hex", ":020000040100F9\n:0100000055AA\n:00000001FF\n"}},
     .absent = {"out.coe"}},
    {.name = "CArrayNamedAfterItsFile",
     .line = "pelrec convert in.bin -o boot-1.2.h && head -3 boot-1.2.h",
     .out = "/* 1 range of bytes at their addresses */\n#ifndef BOOT_1_2_H\n#define BOOT_1_2_H\n",
     .files = {{"in.bin", "\x01"}}},
    {.name = "CArrayNamedAsAsked",
     .line = "pelrec convert --c-name boot in.bin --to c-array -o - | grep -c boot_0",
     .out = "1\n",
     .files = {{"in.bin", "\x01"}}},
    {.name = "CArrayOnStandardOutput",
     .line = "pelrec convert in.bin --to c-array -o - | grep -c 'IMAGE_0_ADDRESS 0x00000000u'",
     .out = "1\n",
     .files = {{"in.bin", "\x01"}}},
    {.name = "WrittenOnlyRefusedAsInput",
     .line = "pelrec convert fw.h -o out.hex",
     .status = 64,
     .err = "pelrec: fw.h: C array is written, never read; give --from\nRun pelrec --help for "
            "usage.\n",
     .files = {{"fw.h", "static const int x = 1;\n"}},
     .absent = {"out.hex"}},
    {.name = "WrittenOnlyNotANameOfFrom",
     .line = "pelrec convert --from mif fw.mif -o out.hex",
     .status = 64,
     .err = "pelrec: --from: mif not in {bin,hex,mot,elf,ti-txt,vmem}\nRun pelrec --help for "
            "usage.\n",
     .files = {{"fw.mif", ""}}},
    {.name = "WordWidthOnIntelHex",
     .line = "pelrec convert --word-width 2 in.hex -o out.mot",
     .status = 64,
     .err = "pelrec: --word-width has no effect on a conversion from Intel HEX to Motorola "
            "S-records\nRun pelrec --help for usage.\n",
     .files = {{"in.hex", kSeven}},
     .absent = {"out.mot"}},
    {.name = "WordOrderOnTiTxt",
     .line = "pelrec convert --word-order le in.hex --to ti-txt -o out.txt",
     .status = 64,
     .err = "pelrec: --word-order has no effect on a conversion from Intel HEX to TI-TXT\nRun "
            "pelrec --help for usage.\n",
     .files = {{"in.hex", kSeven}},
     .absent = {"out.txt"}},
    {.name = "WordWidthNotOfTheFour",
     .line = "pelrec convert --word-width 3 in.hex -o out.vmem",
     .status = 64,
     .err = "pelrec: --word-width: 3 is out of range: 1, 2, 4 or 8\nRun pelrec --help for "
            "usage.\n"},
    {.name = "WordWidthInHex",
     .line = "pelrec convert --word-width 0x8 in.hex -o - --to vmem",
     .err = "pelrec: standard output: warning: 1 word of 8 bytes only partly set, the rest "
            "filled with 0xFF (--fill), the first at 0x100\n",
     .out = "@00000020\n01020304050607FF\n",
     .files = {{"in.hex", kSeven}}},
    {.name = "CNameOnMif",
     .line = "pelrec convert --c-name x in.hex -o out.mif",
     .status = 64,
     .err = "pelrec: --c-name has no effect on an Intel MIF output\nRun pelrec --help for usage.\n",
     .files = {{"in.hex", kSeven}}},
    {.name = "CNameNotAnIdentifier",
     .line = "pelrec convert --c-name 2nd in.hex -o out.h",
     .status = 64,
     .err = "pelrec: --c-name: 2nd is not a C identifier (image_2nd would be)\nRun pelrec --help "
            "for usage.\n"},
    {.name = "StartOnVmem",
     .line = "pelrec convert --start 0 in.hex -o out.vmem",
     .status = 64,
     .err = "pelrec: --start has no effect on a Verilog memory output\nRun pelrec --help for "
            "usage.\n",
     .files = {{"in.hex", kSeven}}},
    {.name = "RecordBytesOnTiTxt",
     .line = "pelrec convert --record-bytes 8 in.hex --to ti-txt -o out.txt",
     .status = 64,
     .err = "pelrec: --record-bytes has no effect on a TI-TXT output\nRun pelrec --help for "
            "usage.\n",
     .files = {{"in.hex", kSeven}}},
    {.name = "RecordTypeOnTiTxt",
     .line = "pelrec convert --record-type S1 in.hex --to ti-txt -o out.txt",
     .status = 64,
     .err = "pelrec: --record-type S1 is not a record type of TI-TXT\nRun pelrec --help for "
            "usage.\n",
     .files = {{"in.hex", kSeven}}},
    // Two inputs of the new formats merged, and compared with their Intel HEX.
    {.name = "MergedFromTiTxtAndVmem",
     .line = "pelrec merge a.txt b.vmem -o - --to ti-txt",
     .out = "@0100\n01 02 03 04 05 06 07\n@0200\nAA BB\nq\n",
     .files = {{"a.txt", kSevenTiTxt}, {"b.vmem", "@00000200\nAA BB\n"}}},
    // Files whose addresses count 16-bit words: read into byte addresses, and
    // written back exactly, the start address too.
    {.name = "WordAddressesReadIntoBytes",
     .line = "pelrec convert --address-unit 2 in.hex --to ti-txt -o -",
     .out = "@0020\nDE AD BE EF\nq\n",
     .files = {{"in.hex", ":04001000DEADBEEFB4\n:00000001FF\n"}}},
    {.name = "WordAddressesWrittenBack",
     .line = "pelrec convert --address-unit 2 in.txt --to hex -o -",
     .out = ":020000020000FC\r\n:04001000DEADBEEFB4\r\n:00000001FF\r\n",
     .files = {{"in.txt", "@0020\nDE AD BE EF\nq\n"}}},
    {.name = "WordAddressesOfSRecords",
     .line = "pelrec convert --address-unit 2 in.mot --to c-array -o - | grep 0x000000",
     .out = "#define IMAGE_START 0x00000020u\n#define IMAGE_0_ADDRESS 0x00000020u\n",
     .files = {{"in.mot", "S107001001020304DE\nS9030010EC\n"}}},
    {.name = "WordAddressesThroughBothFormats",
     .line = "pelrec convert --address-unit 4 in.hex --to mot -o - | pelrec convert "
             "--address-unit 4 - --to hex -o -",
     .out = ":020000040800F2\r\n:0440000001020304B2\r\n:0400000500000010E7\r\n:00000001FF\r\n",
     .files = {{"in.hex",
                ":020000040800F2\n:0440000001020304B2\n:0400000500000010E7\n:00000001FF\n"}}},
    // 32 bytes a record by default: sixteen words of two.
    {.name = "WordAddressesCountedInRecords",
     .line = "pelrec convert --address-unit 2 --base 0x100 in.bin --to hex -o - | head -3",
     .out = ":020000020000FC\r\n:"
            "20008000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F"
            "70\r\n:0200900020212D\r\n",
     .files = {{"in.bin", std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C"
                                      "\x0D\x0E\x0F\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19"
                                      "\x1A\x1B\x1C\x1D\x1E\x1F\x20\x21",
                                      34)}}},
    {.name = "WordAddressOffAUnit",
     .line = "pelrec convert --address-unit 2 in.txt --to hex -o out.hex",
     .status = 5,
     .err = "pelrec: in.txt:2: data at 0x21 does not begin a unit of 2 bytes (--address-unit "
            "2)\n",
     .files = {{"in.txt", "@0021\n01\nq\n"}},
     .absent = {"out.hex"}},
    {.name = "AddressUnitWithoutRecords",
     .line = "pelrec convert --address-unit 2 in.txt --to vmem -o out.vmem",
     .status = 64,
     .err = "pelrec: --address-unit has no effect on a conversion from TI-TXT to Verilog "
            "memory\nRun pelrec --help for usage.\n",
     .files = {{"in.txt", kSevenTiTxt}}},
    {.name = "AddressUnitNotOfTheTwo",
     .line = "pelrec convert --address-unit 8 in.hex -o out.mot",
     .status = 64,
     .err = "pelrec: --address-unit: 8 is out of range: 2 or 4\nRun pelrec --help for "
            "usage.\n"},
    // dump: a line of 16 bytes at their column, a gap as one line.
    {.name = "DumpOfTwoRanges",
     .line = "pelrec dump in.hex",
     .out = "00000100  01 02 03 04 05 06 07                              |.......         |\n"
            "... 0x3EF9 bytes not set ...\n"
            "00004000  41 42 43 44                                       |ABCD            |\n",
     .files = {{"in.hex", ":020000020000FC\n:0701000001020304050607DC\n:0440000041424344B2\n"
                          ":00000001FF\n"}}},
    {.name = "DumpCropped",
     .line = "pelrec dump --crop 0x102-0x103 in.hex",
     .out = "00000100        03 04                                       |  ..            |\n",
     .files = {{"in.hex", kSeven}}},
    {.name = "DumpOfABinaryAtItsBase",
     .line = "pelrec dump --base 0xFFFFFFF0 -",
     .input = "0123456789abcdef",
     .out = "FFFFFFF0  30 31 32 33 34 35 36 37  38 39 61 62 63 64 65 66  |0123456789abcdef|\n"},
    {.name = "ComparedWithItsIntelHex",
     .line = "pelrec compare a.txt in.hex",
     .files = {{"a.txt", kSevenTiTxt}, {"in.hex", kSeven}}},
};

// rowName turns each row's .name into its test name, so names must stay unique and made only of
// letters, digits and underscores, as googletest requires of parameter names.
INSTANTIATE_TEST_SUITE_P(Lines, MemoryTexts, ::testing::ValuesIn(kCases), rowName);

// Every format read and written: an image of two ranges, whole words of eight
// bytes, goes from Intel HEX into format A, from A into B, and back into Intel
// HEX, which is the first one's bytes again. Formats only written are read
// back by srec_cat where it reads them.
const char* const kRead[] = {"hex", "mot", "ti-txt", "vmem"};
// vmem2 and vmem8le are not format names the tool knows. options() turns them into vmem with a
// word width, plus a word order for the second, so the writer's word layouts get pairs of their
// own. Combined with kRead this gives 24 pairs, and the test skips two of them.
const char* const kWritten[] = {"hex", "mot", "ti-txt", "vmem", "vmem2", "vmem8le"};

// Convert's options for writing one entry of kWritten. For example, options("mot") is "--to mot",
// while the two vmem variants also carry --word-width, and vmem8le also carries --word-order le.
std::string options(const std::string& format) {
    if (format == "vmem2") return "--to vmem --word-width 2";
    if (format == "vmem8le") return "--to vmem --word-width 8 --word-order le";
    return "--to " + format;
}

// Parameter: the format of the first intermediate file, taken from kRead because it must be read
// again, and the format of the second, taken from kWritten.
class RoundTrip : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {};

TEST_P(RoundTrip, GivesTheSameImage) {
    // The prefix test alone would also catch plain vmem, and the extra comparison keeps vmemTovmem
    // running; only vmemTovmem2 and vmemTovmem8le are skipped.
    const auto& [a, b] = GetParam();
    // One --word-width is the input's and the output's: a memory of bytes is
    // not read as one of wider words.
    if (std::string(a) == "vmem" && std::string(b).rfind("vmem", 0) == 0 &&
        b != std::string("vmem"))
        GTEST_SKIP() << "one word width for both";
    const TempDir dir;
    // Two ranges at 0x08000000, set by the type 04 record: 16 bytes at offset 0 and 8 bytes at
    // 0x100. Both starts and both lengths are multiples of eight, so words of 1, 2, 4 or 8 bytes
    // are whole here. As a result no partly-set warning reaches stderr, which the test requires to
    // be empty.
    writeFile(dir / "in.hex", ":020000040800F2\n:100000000102030405060708090A0B0C0D0E0F1068\n"
                              ":080100008899AABBCCDDEEFFDB\n:00000001FF\n");
    // Four steps chained by &&, so the first failure stops the rest and sets the status: in.hex to
    // a, a to b, b back to Intel HEX, and in.hex through pelrec alone. Files a and b have no
    // extension and no --from is given. Reading b repeats its word options, because the reader
    // needs the same width and order to put the bytes back at their addresses. Comparing with
    // ref.hex rather than in.hex puts the writer's CRLF lines and record layout on both sides.
    const std::string line =
        "pelrec convert in.hex " + options(a) + " -o a && pelrec convert a " + options(b) +
        " -o b && pelrec convert b" + (std::string(b) == "vmem2" ? " --word-width 2" : "") +
        (std::string(b) == "vmem8le" ? " --word-width 8 --word-order le" : "") +
        " --to hex -o back.hex && pelrec convert in.hex -o ref.hex";
    const Ran ran = sh(dir, line);
    // ASSERT stops here when a step failed, before back.hex, which may then not exist, is read.
    // The line and stderr show which step it was.
    ASSERT_EQ(ran.status, 0) << line << "\n" << ran.err;
    // Even a successful run must be silent: a warning such as a partly set word would mean the
    // words did not line up.
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(readFile(dir / "back.hex"), readFile(dir / "ref.hex")) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, RoundTrip, ::testing::Combine(::testing::ValuesIn(kRead), ::testing::ValuesIn(kWritten)),
    [](const auto& row) {
        // For example, ti-txt and vmem8le give ti-txtTovmem8le, which the loop turns into
        // ti_txtTovmem8le, because googletest accepts only letters, digits and underscores in
        // names.
        std::string name = std::string(std::get<0>(row.param)) + "To" + std::get<1>(row.param);
        for (char& c : name)
            if (c == '-') c = '_';
        return name;
    });

// objcopy's Verilog memory of 32-bit words has the same @ADDRs and words as
// ours, and ours reads it back as the same image.
TEST(VerilogWords, AreObjcopysWords) {
    const TempDir dir;
    // The same two-range image as in the round trip, so 32-bit words are whole here too.
    writeFile(dir / "in.hex", ":020000040800F2\n:100000000102030405060708090A0B0C0D0E0F1068\n"
                              ":080100008899AABBCCDDEEFFDB\n:00000001FF\n");
    // objcopy and pelrec each write 32-bit words. tr turns every space, CR and LF into a newline
    // and squeezes runs of them, leaving one token per line, so only the @ADDR lines and words are
    // compared, not how either tool breaks or ends its lines. The last steps read objcopy's file
    // back with the same width and compare it with pelrec's own Intel HEX of in.hex. objcopy must
    // be on PATH for the line to pass.
    const std::string line =
        "objcopy -I ihex -O verilog --verilog-data-width 4 in.hex theirs.vmem && "
        "pelrec convert --word-width 4 in.hex -o ours.vmem && "
        "tr -s ' \\r\\n' '\\n\\n\\n' <theirs.vmem >theirs.words && "
        "tr -s ' \\r\\n' '\\n\\n\\n' <ours.vmem >ours.words && cmp ours.words theirs.words && "
        "pelrec convert --word-width 4 theirs.vmem -o back.hex && pelrec convert in.hex -o ref.hex "
        "&& cmp back.hex ref.hex";
    const Ran ran = sh(dir, line);
    // Stdout is printed as well, because cmp reports a difference there. EXPECT lets the stderr
    // check run too.
    EXPECT_EQ(ran.status, 0) << line << "\n" << ran.out << ran.err;
    EXPECT_EQ(ran.err, "");
}

} // namespace
} // namespace pelrec::testing
