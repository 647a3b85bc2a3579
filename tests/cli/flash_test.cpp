// SPDX-License-Identifier: MIT
// The flash an image must fit: --flash regions that may hold data, the
// --write-size a programmer writes in and the --erased value of the bytes
// between. Padding and fill are held against srec_cat's -fill and -within ...
// -range-padding, read back by srec_cmp and cmp.
#include "command.h"
#include "fixtures.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <string>

namespace pelrec::testing {
namespace {

// Ranges that start and end off every alignment: 5 bytes at 0x08000003, 3 at
// 0x08000011, one at 0x08000040.
std::string oddRanges() {
    return s3Record(0x08000003, "\x01\x02\x03\x04\x05") + s3Record(0x08000011, "\x06\x07\x08") +
           s3Record(0x08000040, "\x09") + "S70500000000FA\n";
}

// Two ranges that padding to 8 makes one: 0x08000000-0x08000002 and
// 0x08000005-0x08000006.
std::string nearRanges() {
    return s3Record(0x08000000, "\x01\x02\x03") + s3Record(0x08000005, "\x04\x05") +
           "S70500000000FA\n";
}

// Two bytes four below the top of the address space.
std::string topBytes() {
    return s3Record(0xFFFFFFFC, "\xAB\xCD") + "S70500000000FA\n";
}

// The same files in every row.
std::vector<std::pair<const char*, std::string>> files() {
    return {{"odd.mot", oddRanges()},
            {"near.mot", nearRanges()},
            {"top.mot", topBytes()},
            {"flash.mot", flashImage()},
            {"pattern40.hex", dataFile("pattern40.hex")},
            {"pattern40.bin", dataFile("pattern40.bin")},
            {"two-ranges.hex", kTwoRangesHex}};
}

const std::string kOutside = "lies outside the flash; the nearest region is ";

const Case kCases[] = {
    // --flash: data inside every region changes nothing; a byte outside is
    // status 5 at its file and line, naming the region nearest it.
    {.name = "ConvertInsideTheFlash",
     .line = "pelrec convert --flash 0x08000000-0x0801FFFF flash.mot -o out.hex && "
             "pelrec convert flash.mot -o same.hex",
     .files = files(),
     .sameAs = {{"out.hex", "same.hex"}}},
    {.name = "ConvertPastTheFlashEnd",
     .line = "pelrec convert --flash 0x08000000-0x0800001F flash.mot -o out.mot",
     .status = 5,
     .err = "pelrec: flash.mot:2: data at 0x8000020 " + kOutside + "0x8000000-0x800001F\n",
     .files = files(),
     .absent = {"out.mot"}},
    {.name = "ConvertToBinaryPastTheFlashEnd",
     .line = "pelrec convert --flash 0x0-0x1F pattern40.hex -o out.bin",
     .status = 5,
     .err = "pelrec: pattern40.hex:3: data at 0x20 " + kOutside + "0x0-0x1F\n",
     .files = files(),
     .absent = {"out.bin"}},
    {.name = "ConvertBetweenTwoRegions",
     .line = "pelrec convert --flash 0x08000030-0x0800FFFF --flash 0x08000000-0x0800000F "
             "flash.mot -o out.mot",
     .status = 5,
     .err = "pelrec: flash.mot:1: data at 0x8000010 " + kOutside + "0x8000000-0x800000F\n",
     .files = files(),
     .absent = {"out.mot"}},
    {.name = "ConvertBelowTheOnlyRegion",
     .line = "pelrec convert --flash 0x1FFFC000-0x1FFFC00F flash.mot -o out.mot",
     .status = 5,
     .err = "pelrec: flash.mot:1: data at 0x8000000 " + kOutside + "0x1FFFC000-0x1FFFC00F\n",
     .files = files(),
     .absent = {"out.mot"}},
    {.name = "ConvertRegionsThatTouch",
     .line = "pelrec convert --flash 0x08000000-0x08000013 --flash 0x08000014-0x08000027 "
             "flash.mot -o out.mot && pelrec convert flash.mot -o same.mot",
     .files = files(),
     .sameAs = {{"out.mot", "same.mot"}}},
    {.name = "MergeOutsideNamesItsInput",
     .line = "pelrec merge --flash 0x0-0x27 pattern40.hex flash.mot -o out.mot",
     .status = 5,
     .err = "pelrec: flash.mot:1: data at 0x8000000 " + kOutside + "0x0-0x27\n",
     .files = files(),
     .absent = {"out.mot"}},
    {.name = "CheckOutside",
     .line = "pelrec check --flash 0x08000000-0x08000027 flash.mot && "
             "pelrec check --flash 0x08000000-0x08000026 flash.mot",
     .status = 5,
     .err = "pelrec: flash.mot:2: data at 0x8000027 " + kOutside + "0x8000000-0x8000026\n",
     .files = files()},
    // The regions are in the input's own addresses whatever --base says: a
    // text input's before the base comes off, a binary one's where it lies.
    {.name = "ConvertBaseRegionsInTheInputsAddresses",
     .line = "pelrec convert --base 0x08000000 --flash 0x08000000-0x08000027 flash.mot -o out.bin "
             "&& pelrec convert --base 0x08000000 flash.mot -o same.bin",
     .files = files(),
     .sameAs = {{"out.bin", "same.bin"}}},
    {.name = "ConvertBaseRegionsNotAfterTheBase",
     .line = "pelrec convert --base 0x08000000 --flash 0x0-0x1FFFF flash.mot -o out.bin",
     .status = 5,
     .err = "pelrec: flash.mot:1: data at 0x8000000 " + kOutside + "0x0-0x1FFFF\n",
     .files = files(),
     .absent = {"out.bin"}},
    {.name = "ConvertBaseOutsideNamesTheInputsAddress",
     .line = "pelrec convert --base 0x08000000 --flash 0x08000000-0x0800001F flash.mot -o out.bin",
     .status = 5,
     .err = "pelrec: flash.mot:2: data at 0x8000020 " + kOutside + "0x8000000-0x800001F\n",
     .files = files(),
     .absent = {"out.bin"}},
    {.name = "ConvertBinaryAtTheBase",
     .line = "pelrec convert --base 0x08000000 --flash 0x08000000-0x0800001F pattern40.bin "
             "-o out.hex",
     .status = 5,
     .err = "pelrec: pattern40.bin: data at 0x8000020 " + kOutside + "0x8000000-0x800001F\n",
     .files = files(),
     .absent = {"out.hex"}},
    {.name = "ConvertBinaryAtTheBaseInside",
     .line = "pelrec convert --base 0x08000000 --flash 0x08000000-0x08000027 pattern40.bin "
             "-o out.hex && pelrec convert --base 0x08000000 pattern40.bin -o same.hex",
     .files = files(),
     .sameAs = {{"out.hex", "same.hex"}}},
    // A merge reads every input at its own addresses; --base only says where
    // the binary output starts.
    {.name = "MergeBaseRegionsInTheInputsAddresses",
     .line = "pelrec merge --base 0x08000000 --flash 0x08000000-0x08000027 flash.mot -o out.bin && "
             "pelrec merge --base 0x08000000 flash.mot -o same.bin",
     .files = files(),
     .sameAs = {{"out.bin", "same.bin"}}},
    // --write-size pads each range down and up with the erased value, or
    // --fill, as srec_cat pads within the input's ranges.
    {.name = "WriteSizePadsEachRange",
     .line = "pelrec convert --write-size 8 odd.mot -o out.mot",
     .files = files(),
     .check = "srec_cat odd.mot -fill 0xFF -within odd.mot -range-padding 8 -o want.mot && "
              "srec_cmp out.mot want.mot"},
    {.name = "WriteSizeWithTheErasedValue",
     .line = "pelrec convert --write-size 4 --erased 0x00 odd.mot -o out.mot",
     .files = files(),
     .check = "srec_cat odd.mot -fill 0x00 -within odd.mot -range-padding 4 -o want.mot && "
              "srec_cmp out.mot want.mot"},
    {.name = "WriteSizeWithTheFillOverTheErasedValue",
     .line = "pelrec convert --write-size 16 --erased 0x00 --fill 0xAA odd.mot -o out.hex",
     .files = files(),
     .check = "srec_cat odd.mot -fill 0xAA -within odd.mot -range-padding 16 -o want.mot && "
              "srec_cmp out.hex -intel want.mot"},
    {.name = "WriteSizeJoinsRangesItReaches",
     .line = "pelrec convert --write-size 8 near.mot -o out.mot && pelrec info out.mot",
     .out = "out.mot: Motorola S-records\n  records: S3 x1, S7 x1\n  start: none\n"
            "  0x8000000-0x8000007  8 bytes\n  total: 8 bytes\n  wrong checksums: 0\n"
            "  skipped lines: 0\n  short records: 0\n  overlaps: 0\n"
            "  sums: none, as convert writes no binary: data at 0x8000000 lies past 16 MiB, the "
            "most a binary output holds; --crop or --base keeps less\n"
            "  ROM too small: 16k 32k 64k 128k 256k 512k 1024k 2M 4M 8M 16M\n",
     .files = files(),
     .check = "srec_cat near.mot -fill 0xFF -within near.mot -range-padding 8 -o want.mot && "
              "srec_cmp out.mot want.mot"},
    {.name = "WriteSizeAtTheTop",
     .line = "pelrec convert --write-size 16 top.mot -o out.mot",
     .files = files(),
     // srec_cat does not end padding that reaches 0xFFFFFFFF.
     .check = "pelrec info out.mot | grep -qx '  0xFFFFFFF0-0xFFFFFFFF  16 bytes' && "
              "pelrec compare --crop 0xFFFFFFFC-0xFFFFFFFD out.mot top.mot"},
    // The units are the flash's: aligned in the input's own addresses, not
    // after a base that is not a multiple of them.
    {.name = "WriteSizeAlignedInTheInputsAddresses",
     .line = "pelrec convert --base 0x07FFFFFF --write-size 4 odd.mot -o out.mot",
     .files = files(),
     // srec_cat would move the start, 0 (none), below 0 too.
     .check = "srec_cat odd.mot -fill 0xFF -within odd.mot -range-padding 4 -offset -0x07FFFFFF "
              "-o want.mot -disable=exec-start-address && srec_cmp out.mot want.mot"},
    {.name = "WriteSizeOneChangesNothing",
     .line = "pelrec convert --write-size 1 odd.mot -o out.mot",
     .files = files(),
     .check = "srec_cmp out.mot odd.mot"},
    {.name = "MergeWriteSize",
     .line = "pelrec merge --write-size 32 odd.mot pattern40.hex -o out.mot",
     .files = files(),
     .check = "srec_cat odd.mot -fill 0xFF -within odd.mot -range-padding 32 pattern40.hex -intel "
              "-fill 0xFF -within pattern40.hex -intel -range-padding 32 -o want.mot && "
              "srec_cmp out.mot want.mot"},
    // --erased is a binary output's fill unless --fill says otherwise.
    {.name = "ErasedIsTheBinaryFill",
     .line = "pelrec convert --erased 0x00 two-ranges.hex -o out.bin",
     .files = files(),
     .check = "srec_cat two-ranges.hex -intel -fill 0x00 0 0x20000 -o want.bin -binary && "
              "cmp out.bin want.bin"},
    {.name = "FillOverErased",
     .line = "pelrec convert --erased 0x00 --fill 0x5A two-ranges.hex -o out.bin",
     .files = files(),
     .check = "srec_cat two-ranges.hex -intel -fill 0x5A 0 0x20000 -o want.bin -binary && "
              "cmp out.bin want.bin"},
    {.name = "MergeErasedIsTheBinaryFill",
     .line = "pelrec merge --erased 0x3C two-ranges.hex -o out.bin --rom 128k",
     .files = files(),
     .check = "srec_cat two-ranges.hex -intel -fill 0x3C 0 0x20000 -o want.bin -binary && "
              "cmp out.bin want.bin"},
    // info tells how full each region is, with the padding a programmer
    // writes, and what lies outside them.
    {.name = "InfoRegionsInWords",
     .line = "pelrec info --flash 0x08000000-0x0800001F --flash 0x08000020-0x080000FF "
             "--write-size 16 odd.mot",
     .out = "odd.mot: Motorola S-records\n  records: S3 x3, S7 x1\n  start: none\n"
            "  0x8000003-0x8000007  5 bytes\n  0x8000011-0x8000013  3 bytes\n"
            "  0x8000040-0x8000040  1 bytes\n  total: 9 bytes\n  wrong checksums: 0\n"
            "  skipped lines: 0\n  short records: 0\n  overlaps: 0\n"
            "  sums: none, as convert writes no binary: data at 0x8000000 lies past 16 MiB, the "
            "most a binary output holds; --crop or --base keeps less\n"
            "  ROM too small: 16k 32k 64k 128k 256k 512k 1024k 2M 4M 8M 16M\n"
            "  flash 0x8000000-0x800001F: 32 of 32 bytes used (100%)\n"
            "  flash 0x8000020-0x80000FF: 16 of 224 bytes used (7%)\n",
     .files = files()},
    {.name = "InfoRegionsAsJson",
     .line =
         "pelrec info --json --flash 0x08000000-0x0800000F --flash 0x1FFFC000-0x1FFFC00F "
         "odd.mot | /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)[\"flash\"])'",
     .err = "pelrec: odd.mot:2: data at 0x8000011 " + kOutside + "0x8000000-0x800000F\n",
     .out = "[{'first': 134217728, 'last': 134217743, 'used': 5}, "
            "{'first': 536854528, 'last': 536854543, 'used': 0}]\n",
     .files = files()},
};

class Flash : public ::testing::TestWithParam<Case> {};

TEST_P(Flash, Rows) {
    const TempDir dir;
    runCase(dir, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lines, Flash, ::testing::ValuesIn(kCases), rowName);

} // namespace
} // namespace pelrec::testing
