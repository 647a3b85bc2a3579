// SPDX-License-Identifier: MIT
// The chores around a ROM as scripts run them: split, join, compare, --swap,
// --checksum, info's sums and ELF input, each line's status and messages, and
// its files held to what srec_cat, objcopy and Python make of the same input.
#include "command.h"
#include "elfsources.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace pelrec::testing {
namespace {

using pelrec::testing::operator<<;

// A 64 KiB ROM as a 68000 board holds it: the stack and reset vectors, code,
// a table of texts, then erased bytes up to the end.
std::string romImage() {
    // The length 8 is passed explicitly because the literal holds zero bytes: built from the
    // pointer alone, the string would stop at its first zero byte, and every later offset,
    // including the texts at 0xA000 that CompareCountsUnwrittenAsTheFill names, would move.
    std::string rom = std::string("\x00\xFF\x80\x00\x00\x00\x04\x00", 8);
    // A fixed seed yields the same bytes on every run, because std::mt19937's output sequence is
    // fixed by the C++ standard. Masking each 32-bit draw with 0xFF keeps one byte per draw. The
    // loop adds 0xA000 - 8 = 40952 of these bytes, so the code region ends exactly at 0xA000,
    // where the texts begin.
    std::mt19937 random(22);
    while (rom.size() < 0xA000) rom += static_cast<char>(random() & 0xFF);
    // sizeof counts the NUL the literal adds at its end, so the block is 10 + 14 + 14 = 38 bytes:
    // "Check sum" and "Press any key", each followed by a NUL, then "RAM error at " with the
    // closing NUL. Placed at 0xA000, the texts fill 0xA000-0xA025. Their NULs at 0xA009, 0xA017
    // and 0xA025 equal a 0x00 fill, which is why CompareCountsUnwrittenAsTheFill, whose short.bin
    // is cut by head -c 40960 = 0xA000 right before the texts, leaves those three addresses out of
    // its differing ranges.
    static const char texts[] = "Check sum\0Press any key\0RAM error at ";
    // Appending with an explicit count keeps the embedded NULs. The pointer-only overload of
    // append would stop after "Check sum" and shift everything that follows.
    rom.append(texts, sizeof texts);
    // This pads from 40998 bytes (0xA000 + 38) up to 0x10000 with 0xFF, which adds 24538 bytes, so
    // the image is exactly 64 KiB. That is why InfoSums reports sums over 0x0-0xFFFF and why two
    // even/odd lanes of 32 KiB reach 0x7FFF. It is also why CompareCountsUnwrittenAsTheFill's last
    // range 0xA026-0xFFFF, plus the 35 differing text bytes, totals 24573.
    return rom + std::string(0x10000 - rom.size(), '\xFF');
}

// The files every line starts from: rom.bin, and the same ROM as Intel HEX and
// S-records written by srec_cat; flash.hex, 16 KiB of it at 0x08000000; ELF
// files from the ARM toolchain (arm.elf, big-endian armeb.elf) and the host's
// (host.elf, host32.elf), and one with nothing to load (empty.elf).
const char kSetUp[] =
    "srec_cat rom.bin -binary -o rom.hex -intel &&"
    " srec_cat rom.bin -binary -o rom.mot -motorola &&"
    " srec_cat rom.bin -binary -crop 0 0x4000 -offset 0x08000000 -o flash.hex -intel &&"
    " arm-none-eabi-as -mcpu=cortex-m3 arm.s -o arm.o && arm-none-eabi-ld -T arm.ld arm.o -o "
    "arm.elf &&"
    " arm-none-eabi-as -EB -mcpu=cortex-m3 arm.s -o armeb.o &&"
    " arm-none-eabi-ld -EB -T arm.ld armeb.o -o armeb.elf &&"
    " as --64 host.s -o host.o && ld -m elf_x86_64 host.o -o host.elf &&"
    " as --32 host.s -o host32.o && ld -m elf_i386 host32.o -o host32.elf &&"
    " printf '  .bss\\n  .space 16\\n  .globl _start\\n_start:\\n' >empty.s &&"
    " as --64 empty.s -o empty.o && ld empty.o -o empty.elf && rm -f *.o";

// Each parameter is one Case row from kCases below. The fixture has no members and no SetUp, so
// every row builds its own directory inside the test body.
class RomChores : public ::testing::TestWithParam<Case> {};

// Every input is rebuilt from scratch for each row, so a row may copy, truncate or overwrite files
// such as dump.bin, six.bin or cut.elf without touching any other row. The cost is running
// srec_cat, the assemblers and the linkers once per row.
TEST_P(RomChores, AsThePeersDoThem) {
    // GetParam's reference stays valid for the whole test body, so the row is read in place rather
    // than copied.
    const Case& c = GetParam();
    // Each row gets a new directory. Rows whose check runs "test ! -e out.bin" or "test ! -e
    // even.bin" rely on it starting without those names, so the result reflects what pelrec left
    // behind, not what an earlier row wrote.
    const TempDir dir;
    // rom.bin must exist before kSetUp runs, since its first three srec_cat commands derive
    // rom.hex, rom.mot and flash.hex from it. flash.hex keeps only 0-0x3FFF, moved to 0x08000000,
    // so it ends at 0x08003FFF. That is why ChecksumAsSrecCatWritesIt can place its CRC at
    // 0x08004000, and why SplitFromTheBase fills each lane up to 0x4000 after shifting by
    // -0x08000000.
    writeFile(dir / "rom.bin", romImage());
    // kSetUp assembles arm.s twice, once as little-endian and once with -EB. It links both objects
    // through arm.ld, giving arm.elf and armeb.elf for the ELF rows.
    writeFile(dir / "arm.ld", kArmScript);
    writeFile(dir / "arm.s", kArmSource);
    // host.s is assembled with --64 and --32 and linked as elf_x86_64 and elf_i386, giving
    // host.elf and host32.elf. empty.s is not written here; a printf inside kSetUp creates it.
    writeFile(dir / "host.s", kHostSource);
    // The whole setup runs as one &&-chained shell line, so the first tool that fails stops the
    // chain and its status becomes the line's status. The trailing rm -f *.o removes every object
    // file, which leaves ElfObjectFile to assemble its own t.o.
    const Ran setUp = sh(dir, kSetUp);
    // This stops the row before runCase when any peer tool is absent or fails, printing the
    // setup's standard error. A missing srec_cat, objcopy or cross toolchain then shows up as a
    // setup failure instead of as a mismatch in the row under test.
    ASSERT_EQ(setUp.status, 0) << setUp.err;

    // runCase is handed the same directory the files were set up in. That is why each row's line
    // and check can name rom.bin, rom.hex, rom.mot, flash.hex and the ELF files without a path,
    // and can call the same peer tools again in their checks.
    runCase(dir, c);
}

// srec_cat's lanes of rom.hex, each filled to its 32 KiB ROM.
#define EVEN_ODD_BY_SRECCAT                                                                        \
    "srec_cat rom.hex -intel -split 2 0 -fill 0xFF 0 0x8000 -o e.bin -binary &&"                   \
    " srec_cat rom.hex -intel -split 2 1 -fill 0xFF 0 0x8000 -o o.bin -binary"

// Rows are grouped by command. In every row here whose message ends with "Run pelrec --help for
// usage.", the expected status is 64. Compare rows that report differences expect 4, and other
// refusals expect 1, 3, 4 or 5. As worked numbers, SplitLaneLargerThanItsRom halves the 64 KiB
// image into 32 KiB lanes, so lane 0 holds data up to 0x7FFF, past a 16 KiB ROM ending at 0x3FFF.
// ChecksumCrc32LittleEndianAtTheEnd writes four bytes at 0xFFFC, filling 0xFFFC-0xFFFF, so the
// output stays 64 KiB long.
const Case kCases[] = {
    // --- split -------------------------------------------------------------------------
    {.name = "SplitIntoEvenAndOdd",
     .line = "pelrec split rom.hex even.bin odd.bin",
     .check = EVEN_ODD_BY_SRECCAT " && cmp e.bin even.bin && cmp o.bin odd.bin"},
    {.name = "SplitFourWordLanes",
     .line = "pelrec split --lanes 4 --width 2 --rom 32k rom.mot l0.bin l1.bin l2.bin l3.bin",
     .check = "for k in 0 1 2 3; do srec_cat rom.mot -motorola -split 8 $((k * 2)) 2 -fill 0xFF 0 "
              "0x8000 -o p$k.bin -binary && cmp p$k.bin l$k.bin || exit 1; done"},
    {.name = "SplitToTextLanes",
     .line = "pelrec split rom.bin even.hex odd.mot",
     .check = "srec_cat rom.bin -binary -split 2 0 -o e.hex -intel && srec_cmp even.hex -intel "
              "e.hex -intel && srec_cat rom.bin -binary -split 2 1 -o o.hex -intel && srec_cmp "
              "odd.mot -motorola o.hex -intel"},
    {.name = "SplitFromTheBase",
     .line = "pelrec split --base 0x08000000 flash.hex even.bin odd.bin",
     .check = "srec_cat flash.hex -intel -offset -0x08000000 -split 2 0 -fill 0xFF 0 0x4000 -o "
              "e.bin -binary && cmp e.bin even.bin && srec_cat flash.hex -intel -offset "
              "-0x08000000 -split 2 1 -fill 0xFF 0 0x4000 -o o.bin -binary && cmp o.bin odd.bin"},
    {.name = "SplitNeedsAnOutputPerLane",
     .line = "pelrec split --lanes 4 rom.hex even.bin odd.bin",
     .status = 64,
     .err = "pelrec: split: 4 lanes need 4 outputs, not 2\nRun pelrec --help for usage.\n",
     .check = "test ! -e even.bin"},
    {.name = "SplitIntoTwoOrFourLanes",
     .line = "pelrec split --lanes 3 rom.hex a.bin b.bin c.bin",
     .status = 64,
     .err = "pelrec: --lanes: 3 is out of range: 2 or 4\nRun pelrec --help for usage.\n"},
    {.name = "SplitLaneLargerThanItsRom",
     .line = "pelrec split --rom 16k rom.hex even.bin odd.bin",
     .status = 5,
     .err = "pelrec: rom.hex: lane 0 holds data up to 0x7FFF, past its 16 KiB ROM\n",
     .check = "test ! -e even.bin && test ! -e odd.bin"},
    // --- join --------------------------------------------------------------------------
    {.name = "SplitAndJoinGiveTheImageBack",
     .line = "pelrec split rom.hex even.bin odd.bin && pelrec join -o joined.bin even.bin odd.bin",
     .check = "cmp joined.bin rom.bin"},
    {.name = "JoinAsSrecCatUnsplits",
     .line = EVEN_ODD_BY_SRECCAT " && pelrec join --width 2 -o joined.hex e.bin o.bin",
     .check = "srec_cat e.bin -binary -unsplit 4 0 2 o.bin -binary -unsplit 4 2 2 -o j.hex "
              "-intel && srec_cmp joined.hex -intel j.hex -intel"},
    {.name = "JoinLanesMustBeTheInputs",
     .line = "pelrec join --lanes 4 -o joined.bin rom.bin rom.bin",
     .status = 64,
     .err = "pelrec: join: 4 lanes need 4 inputs, not 2\nRun pelrec --help for usage.\n"},
    // --- --swap ------------------------------------------------------------------------
    {.name = "SwapPairs",
     .line = "pelrec convert --swap 2 rom.hex -o swapped.bin",
     .check =
         "objcopy -I binary -O binary --reverse-bytes=2 rom.bin s.bin && cmp s.bin swapped.bin"},
    {.name = "SwapQuads",
     .line = "pelrec convert --swap 4 rom.mot -o swapped.mot",
     .check = "objcopy -I binary -O binary --reverse-bytes=4 rom.bin s.bin && srec_cmp swapped.mot "
              "-motorola s.bin -binary"},
    {.name = "SwapAWordOnlyPartlyThereToText",
     .line = "head -c 6 rom.bin >six.bin && pelrec convert --swap 4 six.bin -o out.mot",
     .check = "srec_cat six.bin -binary -byte-swap 4 -o s.mot && srec_cmp out.mot -motorola "
              "s.mot -motorola"},
    {.name = "SwapAWordOnlyPartlyThereToBinary",
     .line = "head -c 6 rom.bin >six.bin && pelrec convert --swap 4 six.bin -o out.bin",
     .check = "srec_cat six.bin -binary -fill 0xFF 0 0x4000 -byte-swap 4 -o s.bin -binary && cmp "
              "out.bin s.bin"},
    // --- --checksum --------------------------------------------------------------------
    {.name = "ChecksumCrc32LittleEndianAtTheEnd",
     .line = "pelrec convert --checksum crc32-le@0xFFFC rom.hex -o out.bin",
     .check = "python3 -c \"import zlib, sys; d = open('rom.bin', 'rb').read(); o = "
              "open('out.bin', 'rb').read(); sys.exit(o != d[:0xFFFC] + zlib.crc32(d[:0xFFFC])"
              ".to_bytes(4, 'little'))\""},
    {.name = "ChecksumSum16BigEndian",
     .line = "pelrec convert --checksum sum16-be@0xFFFE rom.mot -o out.mot",
     .check = "srec_cat out.mot -motorola -o out.bin -binary && python3 -c \"import sys; d = "
              "open('rom.bin', 'rb').read(); o = open('out.bin', 'rb').read(); sys.exit(o != "
              "d[:0xFFFE] + (sum(d[:0xFFFE]) % 65536).to_bytes(2, 'big'))\""},
    {.name = "ChecksumAsSrecCatWritesIt",
     .line = "pelrec convert --checksum crc32-be@0x08004000 flash.hex -o out.hex",
     .check = "srec_cat flash.hex -intel -crc32-b-e 0x08004000 -o c.hex -intel && srec_cmp out.hex "
              "-intel c.hex -intel"},
    {.name = "ChecksumOverData",
     .line = "pelrec convert --checksum sum16-le@0x10 rom.hex -o out.bin",
     .status = 4,
     .err = "pelrec: rom.hex: 0x0010-0x0011 already holds data where the checksum goes\n",
     .check = "test ! -e out.bin"},
    {.name = "ChecksumKindUnknown",
     .line = "pelrec convert --checksum sum7@0x10 rom.hex -o out.bin",
     .status = 64,
     .err = "pelrec: --checksum: sum7@0x10 is not KIND[:FIRST-LAST]@ADDR: no checksum is called "
            "sum7\nRun pelrec --help for usage.\n"},
    // --- compare -----------------------------------------------------------------------
    {.name = "CompareEqualAcrossFormats", .line = "pelrec compare rom.bin rom.hex"},
    {.name = "CompareEqualFromTheBase",
     .line = "srec_cat flash.hex -intel -offset -0x08000000 -o flash.bin -binary && pelrec compare "
             "--base 0x08000000 flash.bin flash.hex"},
    {.name = "CompareFirstByte",
     .line = "cp rom.bin dump.bin && printf '\\001' | dd of=dump.bin bs=1 conv=notrunc "
             "2>/dev/null && pelrec compare dump.bin rom.hex",
     .status = 4,
     .out = "0x0000-0x0000: 01 / 00\n1 range differs, 1 byte\n"},
    {.name = "CompareLastByte",
     .line = "head -c 65535 rom.bin >dump.bin && printf '\\000' >>dump.bin && pelrec compare "
             "--rom 64k dump.bin rom.mot",
     .status = 4,
     .out = "0xFFFF-0xFFFF: 00 / FF\n1 range differs, 1 byte\n"},
    {.name = "CompareCountsUnwrittenAsTheFill",
     .line = "head -c 40960 rom.bin >short.bin && pelrec compare --rom 64k --fill 0x00 short.bin "
             "rom.hex",
     .status = 4,
     // The texts' ends hold the fill too.
     .out = "0xA000-0xA008: 00 00 00 00 00 00 00 00 00 / 43 68 65 63 6B 20 73 75 6D\n"
            "0xA00A-0xA016: 00 00 00 00 00 00 00 00 00 00 00 00 00 / 50 72 65 73 73 20 61 6E 79 "
            "20 6B 65 79\n"
            "0xA018-0xA024: 00 00 00 00 00 00 00 00 00 00 00 00 00 / 52 41 4D 20 65 72 72 6F 72 "
            "20 61 74 20\n"
            "0xA026-0xFFFF: 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 ... / FF FF FF FF FF "
            "FF FF FF FF FF FF FF FF FF FF FF ...\n4 ranges differ, 24573 bytes\n"},
// Both images at their own addresses, wherever they lie: no ROM, no base.
#define FOUR_AT(at, last)                                                                          \
    "srec_cat -generate " at " -repeat-data 1 2 3 4 -o a.hex -intel && srec_cat -generate " at     \
    " -repeat-data 1 2 3 " last " -o b.hex -intel"
    {.name = "CompareOutsideAnyRom",
     .line = FOUR_AT("0x08000000 0x08000004", "5") " && pelrec compare a.hex b.hex",
     .status = 4,
     .out = "0x8000003-0x8000003: 04 / 05\n1 range differs, 1 byte\n",
     .check = "! srec_cmp a.hex -intel b.hex -intel"},
    {.name = "ComparePastSixteenMiB",
     .line = FOUR_AT("0x01000000 0x01000004", "5") " && pelrec compare a.hex b.hex",
     .status = 4,
     .out = "0x1000003-0x1000003: 04 / 05\n1 range differs, 1 byte\n",
     .check = "! srec_cmp a.hex -intel b.hex -intel"},
    {.name = "CompareHighInSparseImages",
     .line = "srec_cat -generate 0x10 0x14 -constant 7 -generate 0xC8000010 0xC8000014 -constant 8 "
             "-generate 0xFFFFFF00 0xFFFFFF10 -constant 9 -o a.mot && srec_cat a.mot -exclude "
             "0xC8000012 0xC8000013 -generate 0xC8000012 0xC8000013 -constant 0 -o b.mot "
             "2>/dev/null && "
             "pelrec "
             "compare a.mot b.mot",
     .status = 4,
     .out = "0xC8000012-0xC8000012: 08 / 00\n1 range differs, 1 byte\n",
     .check = "! srec_cmp a.mot b.mot"},
    {.name = "CompareOnlyInAGap",
     .line = FOUR_AT("0x100 0x104", "4") " && srec_cat a.hex -intel -exclude 0x102 0x103 -o "
                                         "b.hex -intel && pelrec compare a.hex b.hex",
     .status = 4,
     .out = "0x0102-0x0102: 03 / --\n1 range differs, 1 byte\nevery difference is a byte one "
            "file does not hold facing 0x03 in the other; --fill 0x03 counts such gaps as 0x03\n",
     .check = "! srec_cmp a.hex -intel b.hex -intel"},
    {.name = "CompareOnlyTheStartAddress",
     .line = FOUR_AT("0x100 0x104", "4") " && srec_cat a.hex -intel -execution-start-address "
                                         "0x101 -o b.hex -intel && pelrec compare a.hex b.hex",
     .status = 4,
     .out = "start address: none / 0x101\n"},
    {.name = "CompareADumpWithItsGaps",
     .line = "srec_cat flash.hex -intel -exclude 0x08000100 0x08000200 -o sparse.hex -intel && "
             "srec_cat sparse.hex -intel -fill 0xFF 0x08000000 0x08004000 -offset -0x08000000 -o "
             "dump.bin -binary && pelrec compare dump.bin@0x08000000 sparse.hex",
     .status = 4,
     .out = "0x8000100-0x80001FF: FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF ... / -- -- -- "
            "-- -- -- -- -- -- -- -- -- -- -- -- -- ...\n1 range differs, 256 bytes\nevery "
            "difference is a byte one file does not hold facing 0xFF in the other; --fill 0xFF "
            "counts such gaps as 0xFF\n",
     .check = "srec_cmp dump.bin -binary -offset 0x08000000 sparse.hex -intel -fill 0xFF "
              "0x08000000 0x08004000"},
    {.name = "CompareADumpWithTheFill",
     .line = "srec_cat flash.hex -intel -exclude 0x08000100 0x08000200 -o sparse.hex -intel && "
             "srec_cat sparse.hex -intel -fill 0xFF 0x08000000 0x08004000 -offset -0x08000000 -o "
             "dump.bin -binary && pelrec compare --fill 0xFF --base 0x08000000 dump.bin "
             "sparse.hex"},
    {.name = "CompareInsideTheWindow",
     .line = FOUR_AT("0x3FFE 0x4002", "5") " && pelrec compare --rom 16k a.hex b.hex",
     .err = "pelrec: a.hex: warning: data outside 0x0-0x3FFF was not compared\n"
            "pelrec: b.hex: warning: data outside 0x0-0x3FFF was not compared\n"},
    {.name = "CompareACrop",
     .line = FOUR_AT("0x3FFE 0x4002", "5") " && pelrec compare --crop 0x4000-0x4001 a.hex b.hex",
     .status = 4,
     .err = "pelrec: a.hex: warning: data outside 0x4000-0x4001 was not compared\n"
            "pelrec: b.hex: warning: data outside 0x4000-0x4001 was not compared\n",
     .out = "0x4001-0x4001: 04 / 05\n1 range differs, 1 byte\n"},
    {.name = "CompareAtPlacesOnlyABinary",
     .line = "pelrec compare rom.hex@0x100 rom.bin",
     .status = 64,
     .err = "pelrec: rom.hex: @ADDR places a binary input; this is Intel HEX\nRun pelrec --help "
            "for usage.\n"},
#undef FOUR_AT
    // --- info --------------------------------------------------------------------------
    {.name = "InfoSums",
     .line = "pelrec info rom.hex | grep '^  sums' >sums.txt",
     .check = "python3 -c \"import zlib, sys; d = open('rom.bin', 'rb').read(); sys.exit(open("
              "'sums.txt').read() != '  sums over 0x0-0xFFFF, gaps 0xFF: sum8 0x%02X, sum16 "
              "0x%04X, crc32 0x%08X\\n' % "
              "(sum(d) % 256, sum(d) % 65536, zlib.crc32(d)))\""},
    {.name = "InfoSumsAsJson",
     .line = "pelrec info --json --rom 128k --fill 0 rom.hex >info.json",
     .check = "python3 -c \"import zlib, sys, json; d = open('rom.bin', 'rb').read() + bytes("
              "65536); s = json.load(open('info.json'))['sums']; sys.exit((s['first'], s['last'], "
              "s['fill'], s['sum8'], s['sum16'], s['crc32']) != (0, 131071, 0, sum(d) % 256, "
              "sum(d) % 65536, zlib.crc32(d)))\""},
    // --- ELF input ---------------------------------------------------------------------
    {.name = "ElfOnlyASection",
     .line = "pelrec convert --only-section .text arm.elf -o t.hex",
     .check = "objcopy -O ihex -j .text arm.elf o.hex && srec_cmp t.hex -intel o.hex -intel"},
    {.name = "ElfSectionsRemovedByPattern",
     .line = "pelrec convert --remove-section '.da*' --remove-section .vectors arm.elf -o t.mot",
     .check = "objcopy -O srec -R '.da*' -R .vectors arm.elf o.mot && srec_cmp t.mot -motorola "
              "o.mot -motorola"},
    {.name = "ElfSectionsOfNoElf",
     .line = "pelrec convert --only-section .text rom.hex -o t.mot",
     .status = 64,
     .err = "pelrec: --only-section has no effect without an ELF input\nRun pelrec --help for "
            "usage.\n"},
    {.name = "ElfArmToHex",
     .line = "pelrec convert arm.elf -o arm.hex",
     .check = "objcopy -O ihex arm.elf o.hex && srec_cmp arm.hex -intel o.hex -intel && srec_info "
              "arm.hex -intel | grep -q 'Execution Start Address: 08000009'"},
    {.name = "ElfArmBigEndianToSRecords",
     .line = "pelrec convert armeb.elf -o armeb.mot",
     .check = "objcopy -O srec armeb.elf o.mot && srec_cmp armeb.mot -motorola o.mot -motorola"},
    {.name = "ElfHostToHex",
     .line = "pelrec convert host.elf -o host.hex && pelrec convert host32.elf -o host32.mot",
     .check = "objcopy -O ihex host.elf o.hex && srec_cmp host.hex -intel o.hex -intel && objcopy "
              "-O srec host32.elf o.mot && srec_cmp host32.mot -motorola o.mot -motorola"},
    {.name = "ElfByItsMagicNumber",
     .line = "cp arm.elf arm.hex && pelrec convert arm.hex -o out.mot",
     .err = "pelrec: arm.hex: warning: holds ELF, though its name says Intel HEX (--from hex "
            "reads it as that)\n",
     .check = "objcopy -O srec arm.elf o.mot && srec_cmp out.mot -motorola o.mot -motorola"},
    {.name = "ElfWithNothingToLoad",
     .line = "pelrec convert empty.elf -o out.hex",
     .status = 3,
     .err = "pelrec: empty.elf: an ELF file with nothing to load\n",
     .check = "test ! -e out.hex"},
    {.name = "ElfThatLibelfCannotRead",
     .line = "head -c 40 arm.elf >cut.elf && pelrec convert cut.elf -o out.hex",
     .status = 3,
     .err = "pelrec: cut.elf: not an ELF file libelf can read\n",
     .check = "test ! -e out.hex"},
    // What is no program, or lies past 64 bits, is refused as what it is.
    {.name = "ElfObjectFile",
     .line = "arm-none-eabi-as -mcpu=cortex-m3 arm.s -o t.o && pelrec convert t.o -o t.hex",
     .status = 3,
     .err = "pelrec: t.o: is not linked (an object file); link it first\n",
     .check = "test ! -e t.hex"},
    {.name = "ElfSectionTableCutShort",
     .line = "head -c $(($(wc -c <arm.elf) - 10)) arm.elf >cut.elf && pelrec check cut.elf",
     .status = 3,
     .err = "pelrec: cut.elf: its section header table is cut short or damaged\n"},
    {.name = "ElfSectionWrapsPast64Bits",
     .line = "objcopy --change-section-lma .data=0xFFFFFFFFFFFFFFFE host.elf w.elf 2>/dev/null && "
             "pelrec convert w.elf -o w.hex",
     .status = 5,
     .err = "pelrec: w.elf: section 3 (.data) at 0xFFFFFFFFFFFFFFFE runs past 0xFFFFFFFF\n",
     .check = "test ! -e w.hex && ! objcopy -O ihex w.elf o.hex 2>/dev/null"},
    {.name = "ElfSectionWrapsPast64BitsInCheck",
     .line = "objcopy --change-section-address .data=0xFFFFFFFFFFFFFFFE host.elf w.elf "
             "2>/dev/null && pelrec check w.elf",
     .status = 5,
     .err = "pelrec: w.elf: section 3 (.data) at 0xFFFFFFFFFFFFFFFE runs past 0xFFFFFFFF\n"},
    // A stream read as ELF is held in memory, to the bound streams have.
    {.name = "ElfEndlessStream",
     .line = "(ulimit -v 2000000; pelrec convert --from elf /dev/zero -o out.hex)",
     .status = 1,
     .err = "pelrec: /dev/zero: is a stream of more than 67108864 bytes, more than is held in "
            "memory; name a file instead\n",
     .check = "test ! -e out.hex && ! ls -A | grep -q '^\\.pelrec'",
     .limitsMemory = true},
    {.name = "ElfIsNoOutput",
     .line = "pelrec convert rom.hex --to elf -o out.elf",
     .status = 64,
     .err = "pelrec: --to: elf not in {bin,hex,mot,ti-txt,vmem,mif,coe,c-array}\nRun pelrec --help "
            "for usage.\n"},
};

// Each element of kCases becomes one instance of AsThePeersDoThem under the Lines prefix. The
// fourth argument, rowName, is GoogleTest's name generator for those instances. GoogleTest
// requires the generated names to be unique and to use only letters, digits and underscores, so
// any new row needs a name that meets both rules.
INSTANTIATE_TEST_SUITE_P(Lines, RomChores, ::testing::ValuesIn(kCases), rowName);

} // namespace
} // namespace pelrec::testing
