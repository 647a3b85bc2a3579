// SPDX-License-Identifier: MIT
// One address space: every address typed is the input's own (--checksum's
// place and range, --crop, NAME@ADDR), --base says where a binary's first byte
// lies, and a ROM bounds a binary output; info's sums are of the very binary
// convert writes; no data is no image; checksums by every name. Each line's
// status, all it says, and its output held to srec_cat, objcopy, zlib and
// crccheck.
#include "command.h"
#include "fixtures.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace pelrec::testing {
namespace {

using pelrec::testing::operator<<;

// Each Case row in kCases becomes one instance of this fixture, so adding a row to the table is
// all it takes to add a command-line check.
class Addresses : public ::testing::TestWithParam<Case> {};

// Every row gets its own fresh temporary directory with the fixture files written into it before
// runCase is handed the row. That keeps one row's outputs, such as out.bin or sums.txt, from being
// seen by another row's check or absent list.
TEST_P(Addresses, InTheInputsOwnSpace) {
    const TempDir dir;
    writeFixtures(dir);
    runCase(dir, GetParam());
}

// Debian's own python3, where python3-crccheck lives; o is out.bin, d pattern40.bin.
#define PY(body)                                                                                   \
    "/usr/bin/python3 -c \"import sys, zlib; from crccheck import crc; d = "                       \
    "open('pattern40.bin', 'rb').read(); o = open('out.bin', 'rb').read(); " body "\""

// Data at 0x08000000 and past 16 MiB above it, as an nRF's UICR lies.
#define FAR_APART                                                                                  \
    "printf ':020000040800F2\\n:0100000011EE\\n:020000040A00F0\\n:01000000AA55\\n:00000001FF\\n' " \
    ">far.hex && "

// info's sums line, in sums.txt, is Python's of that binary.
#define SUMS_OF(binary, over)                                                                      \
    "python3 -c \"import zlib, sys; d = open('" binary "', 'rb').read(); sys.exit(open("           \
    "'sums.txt').read() != '  sums over " over ": sum8 0x%02X, sum16 0x%04X, crc32 0x%08X\\n' % "  \
    "(sum(d) % 256, sum(d) % 65536, zlib.crc32(d)))\""

// Each row's line runs as one shell command in the fixture directory; rows that set status expect
// that exit status and the exact err text, and list in absent the files a refusal must not leave
// behind. Addresses typed on a line are the input's own. For example, crc32-le@0x08003FFC with
// --base 0x08000000 lands at offset 0x3FFC of out.bin, which srec_cat reproduces with -offset
// -0x08000000 and -crc32-l-e 0x3FFC. The same place given as 0x3FFC lies below the base and is
// refused with 5. pelrec's --crop ends are inclusive, so 0x08000008-0x0800000F matches srec_cat's
// exclusive -crop 0x08000008 0x08000010.
const Case kCases[] = {
    // --- --checksum at the input's own address ------------------------------------------
    {.name = "ChecksumAtItsOwnAddressIntoTheBinary",
     .line = "pelrec convert --base 0x08000000 --checksum crc32-le@0x08003FFC flash.hex -o out.bin",
     .check = "srec_cat flash.hex -intel -offset -0x08000000 -fill 0xFF 0 0x3FFC -crc32-l-e 0x3FFC "
              "-o c.bin -binary && cmp c.bin out.bin"},
    {.name = "ChecksumAtItsOwnAddressIntoText",
     .line = "pelrec convert --base 0x08000000 --checksum crc32-le@0x08000028 flash.hex -o out.mot",
     .check = "srec_cat flash.hex -intel -offset -0x08000000 -crc32-l-e 0x28 -o c.mot && srec_cmp "
              "out.mot -motorola c.mot -motorola"},
    {.name = "ChecksumOfABinaryAtTheBase",
     .line = "pelrec convert --base 0x08000000 --checksum crc32-le@0x08003FFC expected-16k.bin "
             "-o out.bin 2>/dev/null; pelrec convert --base 0x08000000 --checksum "
             "crc32-be@0x08000028 pattern40.bin -o out.bin",
     .check = PY("sys.exit(o != d + zlib.crc32(d).to_bytes(4, 'big') + b'\\\\xff' * (16384 - "
                 "44))")},
    {.name = "ChecksumBelowTheBase",
     .line = "pelrec convert --base 0x08000000 --checksum crc32-le@0x3FFC flash.hex -o out.bin",
     .status = 5,
     .err = "pelrec: flash.hex: the checksum's place 0x3FFC lies below the base 0x8000000\n",
     .absent = {"out.bin"}},
    {.name = "ChecksumPastTheRom",
     .line = "pelrec convert --rom 16k --base 0x08000000 --checksum crc32-le@0x08003FFD flash.hex "
             "-o out.bin",
     .status = 5,
     .err = "pelrec: flash.hex: the checksum at 0x8003FFD lies past the 16 KiB ROM, which ends at "
            "0x8003FFF\n",
     .absent = {"out.bin"}},
    {.name = "ChecksumPastWhatABinaryHolds",
     .line = "pelrec convert --base 134217728 --checksum sum8@0x09000000 flash.hex -o out.bin",
     .status = 5,
     .err = "pelrec: flash.hex: the checksum at 0x9000000 lies past 16 MiB, the most a binary "
            "output holds, which ends at 0x8FFFFFF\n",
     .absent = {"out.bin"}},
    // Where --base was given, only --crop is hinted.
    {.name = "DataPastWhatABinaryHoldsFromTheBase",
     .line = FAR_APART "pelrec convert --base 0x08000000 far.hex -o out.bin",
     .status = 5,
     .err = "pelrec: far.hex:4: data at 0xA000000 lies past 16 MiB, the most a binary output "
            "holds; --crop keeps less\n",
     .absent = {"out.bin"}},
    // --- a binary input and output from the base ----------------------------------------
    {.name = "BinaryToBinaryFromTheBase",
     .line = "pelrec convert --base 0x08000000 pattern40.bin -o out.bin",
     .sameAs = {{"out.bin", "expected-16k.bin"}}},
    {.name = "BinaryCropAtItsAddresses",
     .line = "pelrec convert --base 0x08000000 --crop 0x08000008-0x0800000F pattern40.bin -o "
             "out.hex",
     .check = "srec_cat pattern40.bin -binary -offset 0x08000000 -crop 0x08000008 0x08000010 -o "
              "c.hex -intel && srec_cmp out.hex -intel c.hex -intel"},
    // --- --no-pad -----------------------------------------------------------------------
    {.name = "NoPadFromTheBase",
     .line = "pelrec convert --no-pad --base 0x08000000 flash.hex -o out.bin",
     .check = "objcopy -I ihex -O binary flash.hex o.bin && cmp o.bin out.bin"},
    {.name = "NoPadFromTheCrop",
     .line = "pelrec convert --no-pad --crop 0x08000010-0x08000017 flash.mot -o out.bin",
     .check = "srec_cat flash.mot -crop 0x08000010 0x08000018 -offset -0x08000010 -o c.bin "
              "-binary && cmp c.bin out.bin"},
    {.name = "NoPadKeepsTheGaps",
     .line = "pelrec convert --no-pad --fill 0 two-ranges.hex -o out.bin",
     .check = "srec_cat two-ranges.hex -intel -fill 0 0 0x1A004 -o c.bin -binary && cmp c.bin "
              "out.bin"},
    {.name = "NoPadLanes",
     .line = "pelrec split --no-pad pattern40.hex even.bin odd.bin",
     .check = "srec_cat pattern40.hex -intel -split 2 0 -o e.bin -binary && cmp e.bin even.bin && "
              "srec_cat pattern40.hex -intel -split 2 1 -o o.bin -binary && cmp o.bin odd.bin"},
    {.name = "NoPadOnText",
     .line = "pelrec convert --no-pad pattern40.hex -o out.mot",
     .status = 64,
     .err = "pelrec: --no-pad has no effect on a text output\nRun pelrec --help for usage.\n"},
    // --- no data is no image ------------------------------------------------------------
    {.name = "NoDataInIntelHex",
     .line = "printf ':00000001FF\\n' >e.hex && pelrec convert e.hex -o out.bin",
     .status = 3,
     .err = "pelrec: e.hex: holds no data\n",
     .absent = {"out.bin"}},
    {.name = "NoDataInSRecords",
     .line = "printf 'S00600004844521B\\nS9030000FC\\n' >e.mot && pelrec convert e.mot -o out.hex",
     .status = 3,
     .err = "pelrec: e.mot: holds no data\n",
     .absent = {"out.hex"}},
    {.name = "NoDataInsideTheCrop",
     .line = "pelrec convert --crop 0x100-0x1FF pattern40.hex -o out.bin",
     .status = 3,
     .err = "pelrec: pattern40.hex: holds no data inside the --crop\n",
     .absent = {"out.bin"}},
    {.name = "NoDataInARecordedLane",
     .line = "pelrec split --crop 0-0 pattern40.hex even.hex odd.hex",
     .holding = {{"odd.hex", ":020000020000FC\r\n:00000001FF\r\n"}},
     .check = "srec_cat pattern40.hex -intel -crop 0 1 -o e.hex -intel && srec_cmp even.hex -intel "
              "e.hex -intel"},
    // --- merge in one space -------------------------------------------------------------
    {.name = "MergeTextAndPlacedBinaryFromTheBase",
     .line = "pelrec merge --base 0x08000000 flash.hex pattern40.bin@0x08000100 -o out.bin",
     .check = "srec_cat '(' flash.hex -intel pattern40.bin -binary -offset 0x08000100 ')' -offset "
              "-0x08000000 -fill 0xFF 0 0x4000 -o c.bin -binary && cmp c.bin out.bin"},
    {.name = "MergeCropAtTheMergedAddresses",
     .line = "pelrec merge --crop 0x08000000-0x0800009F flash.hex pattern40.bin@0x08000080 -o "
             "out.hex",
     .check = "srec_cat flash.hex -intel pattern40.bin -binary -offset 0x08000080 -crop 0x08000000 "
              "0x080000A0 -o c.hex -intel && srec_cmp out.hex -intel c.hex -intel"},
    {.name = "MergeBaseLeavesTextAddresses",
     .line = "pelrec merge --base 0x08000000 flash.hex pattern40.bin@0x08000100 -o out.mot",
     .check = "srec_cat flash.hex -intel pattern40.bin -binary -offset 0x08000100 -o c.mot && "
              "srec_cmp out.mot -motorola c.mot -motorola"},
    // --- info's sums: of the binary convert writes with the same options ---------------
    {.name = "InfoSumsOfTheBinaryFromTheBase",
     .line = "pelrec info --base 0x08000000 flash.hex | grep '^  sums' >sums.txt",
     .check = "srec_cat flash.hex -intel -offset -0x08000000 -fill 0xFF 0 0x4000 -o c.bin -binary "
              "&& " SUMS_OF("c.bin", "0x8000000-0x8003FFF, gaps 0xFF")},
    // A base given in decimal is told in hex.
    {.name = "InfoSumsOfTheExactLengthInsideTheCrop",
     .line = "pelrec info --no-pad --fill 0 --base 134217728 --crop 0x08000010-0x08000017 "
             "flash.mot | grep '^  sums' >sums.txt",
     .check =
         "srec_cat flash.mot -crop 0x08000010 0x08000018 -offset -0x08000000 -fill 0 0 0x18 -o "
         "c.bin -binary "
         "&& " SUMS_OF("c.bin", "0x8000000-0x8000017, gaps 0x00")},
    {.name = "InfoSumsOfTheExactLengthFromTheCrop",
     .line =
         "pelrec info --no-pad --crop 0x08000010-0x08000017 flash.mot | grep '^  sums' >sums.txt",
     .check = "srec_cat flash.mot -crop 0x08000010 0x08000018 -offset -0x08000010 -o c.bin -binary "
              "&& " SUMS_OF("c.bin", "0x8000010-0x8000017, gaps 0xFF")},
    {.name = "InfoPlacesABinaryAtTheBase",
     .line = "pelrec info --json --base 0x08000000 pattern40.bin >info.json",
     .check = "python3 -c \"import json, sys, zlib; d = open('expected-16k.bin', 'rb').read(); j = "
              "json.load(open('info.json')); s = j['sums']; sys.exit(j['ranges'] != [{'first': "
              "0x08000000, 'last': 0x08000027, 'bytes': 40}] or (s['first'], s['last'], s['fill'], "
              "s['crc32']) != (0x08000000, 0x08003FFF, 255, zlib.crc32(d)) or j['sums_reason'] is "
              "not None)\""},
    // Where convert refuses, the sums line says why and what to give.
    {.name = "InfoSumsPastWhatABinaryHolds",
     .line = FAR_APART "pelrec info --base 0x08000000 far.hex | grep '^  sums'",
     .out = "  sums: none, as convert writes no binary: data at 0xA000000 lies past 16 MiB, the "
            "most a binary output holds; --crop keeps less\n"},
    {.name = "InfoSumsPastWhatABinaryHoldsAsJson",
     .line = FAR_APART "pelrec info --json far.hex >info.json",
     .check = "python3 -c \"import json, sys; j = json.load(open('info.json')); sys.exit(j['sums'] "
              "is not None or j['sums_reason'] != 'data at 0x8000000 lies past 16 MiB, the most a "
              "binary output holds; --crop or --base keeps less')\""},
    {.name = "InfoSumsPastTheRom",
     .line = "pelrec info --rom 16k two-ranges.hex | grep '^  sums'",
     .out = "  sums: none, as convert writes no binary: data at 0x1A000 lies past the 16 KiB ROM; "
            "a larger --rom, or --crop keeps less\n"},
    {.name = "InfoSumsBelowTheBase",
     .line = "pelrec info --base 0x08000000 pattern40.hex | grep '^  sums'",
     .out = "  sums: none, as convert writes no binary: data at 0x0 lies below the base "
            "0x8000000; --crop keeps less, or a lower --base\n"},
    {.name = "InfoSumsOfNoDataInsideTheCrop",
     .line = "pelrec info --crop 0x100-0x1FF pattern40.hex | grep '^  sums'",
     .out = "  sums: none, as convert writes no binary: holds no data inside the --crop\n"},
    {.name = "InfoSumsOfABinaryLargerThanTheRom",
     .line = "head -c 20000 /dev/zero >z.bin && pelrec info --rom 16k z.bin | grep '^  sums'",
     .out = "  sums: none, as convert writes no binary: 20000 bytes do not fit the 16 KiB ROM\n"},
    {.name = "InfoSumsOfNoData",
     .line = "printf ':00000001FF\\n' >e.hex && pelrec info e.hex | grep '^  sums'",
     .out = "  sums: none, as convert writes no binary: holds no data\n"},
    // A file info cannot read is told with its status, and nothing shown of it.
    {.name = "InfoOfAFileItCannotRead",
     .line = "printf ':0400000001020304F2\\n:02000004FFFFFC\\n:02FFFF000506F5\\n:00000001FF\\n' "
             ">top.hex && pelrec info top.hex pattern40.hex",
     .status = 5,
     .err = "pelrec: top.hex:3: record at 0xFFFFFFFF runs past 0xFFFFFFFF\n",
     .outStart = "pattern40.hex: Intel HEX\n"},
    // Two binaries both at the base: the conflict says how to place one apart.
    {.name = "MergeTwoBinariesAtTheBase",
     .line = "printf 'ab' >a.bin && printf 'ac' >b.bin && pelrec merge a.bin b.bin -o out.bin",
     .status = 4,
     .err = "pelrec: b.bin: 0x1-0x1 already set by a.bin; both are binaries at the base: "
            "b.bin@ADDR places one at ADDR\n",
     .absent = {"out.bin"}},
    {.name = "MergeTwoBinariesOnePlaced",
     .line = "printf 'ab' >a.bin && printf 'ac' >b.bin && pelrec merge a.bin b.bin@1 -o out.bin",
     .status = 4,
     .err = "pelrec: b.bin: 0x1-0x1 already set by a.bin\n",
     .absent = {"out.bin"}},
    // --- checksums by name, range and parameters ----------------------------------------
    {.name = "ChecksumByCatalogueName",
     .line = "pelrec convert --no-pad --checksum CRC-16/MODBUS-le@0x28 pattern40.hex -o out.bin",
     .check = PY("sys.exit(o != d + crc.CrcModbus.calc(d).to_bytes(2, 'little'))")},
    {.name = "ChecksumByAliasInAnyCase",
     .line =
         "pelrec convert --no-pad --checksum crc-16/ccitt-FALSE-be@0x28 pattern40.hex -o out.bin",
     .check = PY("sys.exit(o != d + crc.Crc16CcittFalse.calc(d).to_bytes(2, 'big'))")},
    {.name = "ChecksumByParameters",
     .line = "pelrec convert --no-pad --checksum "
             "crc:width=16,poly=0x1021,init=0,refin=yes,refout=yes,xorout=0-le@0x28 pattern40.hex "
             "-o out.bin",
     .check = PY("sys.exit(o != d + crc.Crc16Kermit.calc(d).to_bytes(2, 'little'))")},
    {.name = "ChecksumOfOneByte",
     .line = "pelrec convert --no-pad --checksum sum8-neg@0x28 pattern40.hex -o out.bin",
     .check = PY("sys.exit(o != d + bytes([-sum(d) % 256]))")},
    {.name = "ChecksumOverARange",
     .line = "pelrec convert --no-pad --checksum adler32-be:0x8-0x1F@0x28 pattern40.hex -o "
             "out.bin",
     .check = PY("sys.exit(o != d + zlib.adler32(d[8:32]).to_bytes(4, 'big'))")},
    {.name = "ChecksumOverARangeAtItsOwnAddresses",
     .line =
         "pelrec convert --base 0x08000000 --checksum crc32-le:0x08000000-0x08000027@0x08003FFC "
         "flash.hex -o out.bin",
     .check = PY("sys.exit(o != d + b'\\xff' * (0x3FFC - 40) + zlib.crc32(d).to_bytes(4, "
                 "'little'))")},
    {.name = "ChecksumRangeOverItsOwnBytes",
     .line = "pelrec convert --checksum crc32-le:0-0x29@0x28 pattern40.hex -o out.bin",
     .status = 64,
     .err = "pelrec: --checksum: crc32-le:0-0x29@0x28 is not KIND[:FIRST-LAST]@ADDR: the range "
            "0x0000-0x0029 holds the checksum's own bytes 0x0028-0x002B\nRun pelrec --help for "
            "usage.\n"},
    {.name = "ChecksumWithoutByteOrder",
     .line = "pelrec convert --checksum CRC-16/XMODEM@0x28 pattern40.hex -o out.bin",
     .status = 64,
     .err = "pelrec: --checksum: CRC-16/XMODEM@0x28 is not KIND[:FIRST-LAST]@ADDR: CRC-16/XMODEM "
            "is 2 bytes: give CRC-16/XMODEM-le or CRC-16/XMODEM-be for their order\nRun pelrec "
            "--help for usage.\n"},
    {.name = "ChecksumOfWordsOverPartWords",
     .line = "pelrec convert --checksum stm32-crc-le@0x2A --fill 0 pattern40.hex -o out.mot",
     .status = 5,
     .err = "pelrec: pattern40.hex: stm32-crc covers whole 32-bit words; 0x0000 up to 0x002A is "
            "42 bytes\n",
     .absent = {"out.mot"}},
    {.name = "ChecksumListGivesEachCheckValue",
     .line = "pelrec checksum --list | grep -e '^crc32:' -e '^CRC-16/MODBUS:' -e '^stm32-crc:' "
             "-e '^sum8-neg:'",
     .out = "sum8-neg: sum8 negated: what makes the sum 0; check 0x23 over \"123456789\"\n"
            "crc32: zlib's CRC-32, which is CRC-32/ISO-HDLC; check 0xCBF43926 over \"123456789\"\n"
            "stm32-crc: the STM32 CRC unit's default: CRC-32/MPEG-2 over 32-bit little-endian "
            "words; check 0xFEFC54F9 over \"12345678\"\n"
            "CRC-16/MODBUS: crc:width=16,poly=0x8005,init=0xFFFF,refin=yes,refout=yes,xorout=0x0; "
            "check 0x4B37 over \"123456789\"; also MODBUS\n"},
};

// rowName turns each row's name into the instance's name, so a failing row is reported by name
// rather than by its index in kCases.
INSTANTIATE_TEST_SUITE_P(Lines, Addresses, ::testing::ValuesIn(kCases), rowName);

// --- compare never calls two different images equal -------------------------------------

// A sparse image: its bytes by address.
using Bytes = std::map<std::uint32_t, unsigned char>;

// The image's runs of consecutive addresses, each at most most bytes and none
// crossing a 64 KiB boundary (an Intel HEX record's address wraps there).
std::vector<std::pair<std::uint32_t, std::string>> runs(const Bytes& bytes, std::size_t most) {
    // Each entry pairs a run's first address with its bytes, held as chars.
    std::vector<std::pair<std::uint32_t, std::string>> out;
    // The map yields addresses in ascending order, so a run can only ever grow at its end.
    for (const auto& [address, value] : bytes) {
        // A byte joins the last run only when three things hold: that run still has room under
        // most, it ends just before this address, and this address does not start a new 64 KiB
        // block. The end is summed in 64 bits, so a run ending at 0xFFFFFFFF gives 0x100000000 and
        // can never match a 32-bit address by wrapping to 0. For example, a run of two bytes at
        // 0xFFFE followed by a byte at 0x10000 is contiguous, but the low 16 bits are zero, so a
        // new run starts there.
        const bool joins = !out.empty() && out.back().second.size() < most &&
                           std::uint64_t{out.back().first} + out.back().second.size() == address &&
                           (address & 0xFFFF) != 0;
        // A new run starts empty at this address, and the next line then gives it its first byte.
        if (!joins) out.push_back({address, ""});
        out.back().second += static_cast<char>(value);
    }
    return out;
}

// Builds one Intel HEX line as colon, byte count, 16-bit offset, type, data bytes and checksum,
// all in upper-case hex. The offset must fit 16 bits and the data 255 bytes, which holds for the
// callers: they pass either address & 0xFFFF or 0, and runs of at most 16 bytes.
std::string intelRecord(int type, std::uint32_t offset, const std::string& data) {
    // The buffer holds the nine-character header plus its terminator, and the later two-digit and
    // checksum pieces easily fit too.
    char text[16];
    // The checksum covers the count, the offset's high and low bytes and the type, and each data
    // byte is added in the loop below.
    unsigned sum = static_cast<unsigned>(data.size()) + (offset >> 8) + (offset & 0xFF) +
                   static_cast<unsigned>(type);
    std::snprintf(text, sizeof text, ":%02X%04X%02X", static_cast<unsigned>(data.size()), offset,
                  static_cast<unsigned>(type));
    std::string line = text;
    for (const char c : data) {
        std::snprintf(text, sizeof text, "%02X", static_cast<unsigned char>(c));
        line += text;
        sum += static_cast<unsigned char>(c);
    }
    // The record's checksum is the low byte of the sum's two's complement. For example, a sum of
    // 0x1FE gives -0x1FE & 0xFF = 0x02, so all the bytes of the line add up to 0 modulo 256.
    std::snprintf(text, sizeof text, "%02X\n", -sum & 0xFF);
    return line + text;
}

// Intel HEX with a type 04 record before each run in another 64 KiB.
std::string intelHex(const Bytes& bytes) {
    std::string text;
    // Starting at -1, which no upper half can equal, makes even a first run in the lowest 64 KiB
    // get its own extended address record.
    std::int64_t upper = -1;
    // Runs never cross a 64 KiB boundary, so each data record's offset plus its length stays
    // inside the block set by the last type 04 record.
    for (const auto& [address, data] : runs(bytes, 16)) {
        if (address >> 16 != upper) {
            upper = address >> 16;
            // The record's two data bytes are the upper 16 address bits, high byte first. For
            // example, a run at 0x08001234 gives upper 0x0800 and the bytes 08 00.
            const std::string high{static_cast<char>(upper >> 8), static_cast<char>(upper & 0xFF)};
            text += intelRecord(4, 0, high);
        }
        text += intelRecord(0, address & 0xFFFF, data);
    }
    // The fixed end-of-file record closes the text, after every data record.
    return text + ":00000001FF\n";
}

// S-records are written with 32-bit addresses through s3Record, so unlike intelHex this needs no
// extended address records. It still uses 16-byte runs, and the text ends with a fixed termination
// record.
std::string s3Records(const Bytes& bytes) {
    std::string text;
    for (const auto& [address, data] : runs(bytes, 16)) text += s3Record(address, data);
    return text + "S70500000000FA\n";
}

// From the lowest byte to the highest, gaps 0xFF.
std::string binaryFrom(const Bytes& bytes) {
    // binaryFrom needs at least one byte, since it reads begin() and rbegin() unchecked;
    // randomImage always puts at least one byte in the image.
    std::string out;
    // The counter is 64-bit so that an image whose highest byte sits at 0xFFFFFFFF still ends the
    // loop. A 32-bit counter would wrap to 0 and never pass the end.
    for (auto at = std::uint64_t{bytes.begin()->first}; at <= bytes.rbegin()->first; ++at) {
        const auto found = bytes.find(static_cast<std::uint32_t>(at));
        // Addresses the image does not hold come out as 0xFF, so compare has to be given --fill
        // 0xFF to see such a binary as equal to the text files.
        out += static_cast<char>(found == bytes.end() ? 0xFF : found->second);
    }
    return out;
}

// Up to four runs of up to 40 bytes: near one another where a binary is to
// hold them, else anywhere in the 32-bit space, the top included.
Bytes randomImage(std::mt19937& random, bool compact) {
    // Two draws are used: anywhere covers the whole 32-bit space, and near stays within 1 KiB
    // above around.
    std::uniform_int_distribution<std::uint32_t> anywhere(0, 0xFFFFFFFF);
    std::uniform_int_distribution<std::uint32_t> near(0, 0x400);
    std::uniform_int_distribution<int> count(1, 4), length(1, 40), byte(0, 255);
    Bytes bytes;
    // around is aligned down to a 4 KiB boundary, at most 0xFFFFF000. Adding at most 0x400
    // therefore never passes 0xFFFFFFFF, and a compact image spans at most 0x400 + 40 bytes.
    const std::uint32_t around = anywhere(random) & 0xFFFFF000;
    for (int run = count(random); run > 0; --run) {
        // The address is held in 64 bits so the loop below can tell when a run reaches past
        // 0xFFFFFFFF.
        std::uint64_t at = compact ? around + near(random) : anywhere(random);
        // A run that reaches the top of the space stops at 0xFFFFFFFF instead of wrapping to 0.
        // Runs that overlap simply overwrite the earlier bytes in the map.
        for (int n = length(random); n > 0 && at <= 0xFFFFFFFF; --n, ++at)
            bytes[static_cast<std::uint32_t>(at)] = static_cast<unsigned char>(byte(random));
    }
    // Whatever it was given, the image holds at least one byte, since count and length both start
    // at 1.
    return bytes;
}

TEST(CompareProperty, FindsEveryByteChangedInEveryPairOfFormats) {
    // The fixed seed makes every round, and the changed byte each one reports, come out the same
    // on every run.
    std::mt19937 random(30);
    for (int round = 0; round < 12; ++round) {
        // Only the even rounds, six of the twelve, are compact enough to write a binary as well.
        const bool compact = round % 2 == 0;
        const Bytes a = randomImage(random, compact);
        Bytes b = a;
        // The byte to change is picked by its position among the image's addresses; the image is
        // never empty, so b.size() - 1 cannot underflow.
        auto changed = b.begin();
        std::advance(changed, std::uniform_int_distribution<std::size_t>(0, b.size() - 1)(random));
        // XOR with a value from 1 to 255 is never zero, so the chosen byte always ends up
        // different from A's.
        changed->second ^=
            static_cast<unsigned char>(std::uniform_int_distribution<int>(1, 255)(random));
        const TempDir dir;
        std::vector<std::string> names[2];
        for (int side = 0; side < 2; ++side) {
            const Bytes& image = side == 0 ? a : b;
            const std::string stem = side == 0 ? "a" : "b";
            writeFile(dir / (stem + ".hex"), intelHex(image));
            writeFile(dir / (stem + ".mot"), s3Records(image));
            names[side] = {stem + ".hex", stem + ".mot"};
            // Binaries are written only for compact images; an image spread over the 32-bit space
            // could need up to 4 GiB of 0xFF gaps.
            if (compact) {
                writeFile(dir / (stem + ".bin"), binaryFrom(image));
                char at[16];
                // A binary's first byte is the image's lowest address, so it is placed there with
                // @ to share the address space of the .hex and .mot files. The buffer fits "@0x"
                // plus eight hex digits.
                std::snprintf(at, sizeof at, "@0x%X", image.begin()->first);
                names[side].push_back(stem + ".bin" + at);
            }
        }
        // Each pair compared as it is (status 0) and with B's byte changed (4).
        std::string line;
        // Each of A's files is paired with each of B's, across formats, and the whole sequence is
        // built into one shell line.
        for (const std::string& x : names[0])
            for (std::size_t y = 0; y < names[1].size(); ++y) {
                // Index 2 is B's binary, which is only present in compact rounds. Any pairing that
                // involves a binary needs --fill 0xFF, because binaryFrom turns gaps into 0xFF
                // while the text formats leave them out.
                const bool binary = x.find(".bin") != std::string::npos || y == 2;
                const std::string fill = binary ? " --fill 0xFF " : " ";
                // Renaming B's file to start with 'a' picks A's file of the same format and
                // placement, for example b.mot becomes a.mot. Its bytes equal A's, so compare must
                // return 0 for it.
                std::string same = names[1][y];
                same[0] = 'a';
                // Each pair is run first against A's counterpart (expected status 0) and then
                // against B's changed file (expected 4). The exit status is echoed with both
                // names, so the output can be checked line by line.
                for (const std::string& other : {same, names[1][y]})
                    line += "pelrec compare" + fill + x + " " + other + " >/dev/null; echo \"" + x +
                            " " + other + " $?\"; ";
            }
        // All pairs run in one shell call; its standard output is the echoed lines, in the order
        // they were built.
        const Ran run = sh(dir, line);
        // The expected text is built in the same nested order as the shell line, so a single
        // string comparison checks every status.
        std::string expected;
        for (const std::string& x : names[0])
            for (const std::string& y : names[1]) {
                std::string same = y;
                same[0] = 'a';
                expected += x + " " + same + " 0\n" + x + " " + y + " 4\n";
            }
        // A failure names the round and the changed address, which with the fixed seed is enough
        // to replay that case.
        EXPECT_EQ(run.out, expected)
            << "round " << round << ", byte at 0x" << std::hex << changed->first << "; " << run.err;
    }
}

} // namespace
} // namespace pelrec::testing
