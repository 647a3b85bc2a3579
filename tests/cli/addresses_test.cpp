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

#include <string>

namespace pelrec::testing {
namespace {

using pelrec::testing::operator<<;

class Addresses : public ::testing::TestWithParam<Case> {};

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

INSTANTIATE_TEST_SUITE_P(Lines, Addresses, ::testing::ValuesIn(kCases), rowName);

} // namespace
} // namespace pelrec::testing
