// SPDX-License-Identifier: MIT
// pelrec convert as scripts call it: each line's exit status, its messages on
// standard error, and the files it leaves.
#include "command.h"
#include "fixtures.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace pelrec::testing {
namespace {

using pelrec::testing::operator<<;

std::ptrdiff_t entries(const TempDir& dir) {
    return std::distance(std::filesystem::directory_iterator(dir.path()), {});
}

class Convert : public ::testing::TestWithParam<Case> {};

TEST_P(Convert, LeavesTheFilesAndSaysWhy) {
    const Case& c = GetParam();
    const TempDir dir;
    writeFixtures(dir);
    const auto before = entries(dir);
    const auto run = runCase(dir, c);
    if (!run) return;
    if (c.status != 0) {
        EXPECT_EQ(run->out, "") << "a failure writes nothing on standard output";
        EXPECT_EQ(entries(dir), before + static_cast<std::ptrdiff_t>(c.files.size()))
            << "a failure leaves no file behind";
    }
}

// A big input made for a line and removed after it, keeping its status.
#define BIG(make, line) make " && { " line "; }; status=$?; rm -f mem.*; exit $status"

const Case kCases[] = {
    // Memory is bounded by the data, never by a claim. A binary's size is
    // checked before it is read: a sparse 5 GiB file is refused at once (reading
    // it would take far longer than the bound, which leaves room for a sanitizer
    // build on a busy machine).
    {.name = "SparseBinaryPastTheTop",
     .line = BIG("truncate -s 5G mem.bin", "timeout 5 \"$PELREC\" convert mem.bin -o out.hex"),
     .status = 5,
     .err = "pelrec: mem.bin: its bytes from offset 0x100000000 on lie past 0xFFFFFFFF\n"},
    // A text's size is no claim on memory: room grows with what is read.
    {.name = "SparseTextAfterOneRecord",
     .line =
         BIG("printf ':0100000055AA\\n' >mem.hex && truncate -s 128M mem.hex",
             "(ulimit -v 150000; pelrec convert mem.hex -o out.bin) && cat out.bin; rm out.bin"),
     .err = "pelrec: mem.hex:2: warning: not a record\n",
     .outStart = "\x55",
     .limitsMemory = true},
    // What does not fit in memory ends the command, naming the input, with
    // no file left behind.
    {.name = "OutOfMemoryInConvert",
     .line =
         BIG("truncate -s 256M mem.bin", "(ulimit -v 150000; pelrec convert mem.bin -o out.hex)"),
     .status = 1,
     .err = "pelrec: mem.bin: out of memory while reading it\n",
     .limitsMemory = true},
    {.name = "OutOfMemoryInMerge",
     .line = BIG("truncate -s 256M mem.bin",
                 "(ulimit -v 150000; pelrec merge pattern40.hex mem.bin@0x100000 -o out.hex)"),
     .status = 1,
     .err = "pelrec: mem.bin: out of memory while reading it\n",
     .limitsMemory = true},
    {.name = "OutOfMemoryInCompare",
     .line = BIG("truncate -s 256M mem.bin",
                 "(ulimit -v 150000; pelrec compare pattern40.bin mem.bin)"),
     .status = 1,
     .err = "pelrec: mem.bin: out of memory while reading it\n",
     .limitsMemory = true},
    {.name = "OutOfMemoryInSplit",
     .line = BIG("truncate -s 256M mem.bin",
                 "(ulimit -v 150000; pelrec split --to hex mem.bin e.hex o.hex)"),
     .status = 1,
     .err = "pelrec: mem.bin: out of memory while reading it\n",
     .limitsMemory = true},
    // A type 02 record that runs past its 64 KiB segment goes on at the
    // segment's start, as 8086 loaders place it; the library's own text is
    // not written then, as it runs on.
    {.name = "SegmentOffsetsWrapInTheSegment",
     .line = "printf ':020000021000EC\\n:02FFFF000102FD\\n:00000001FF\\n' >seg.hex && "
             "pelrec convert seg.hex -o out.mot && rm seg.hex",
     .holding = {{"out.mot", "S20501000002F7\nS20501FFFF01FA\nS804000000FB\n"}}},
    // Text after a checksum is damage: a warning, refused under --strict and by check.
    {.name = "TextAfterTheChecksum",
     .line = "printf ':0400000001020304F2FFFF\\n:00000001FF\\n' >t.hex && "
             "pelrec convert t.hex -o out.bin && rm t.hex",
     .err = "pelrec: t.hex:1: warning: text after the checksum\n",
     .holding = {{"out.bin", std::string("\x01\x02\x03\x04") + std::string(0x4000 - 4, '\xFF')}}},
    {.name = "TextAfterTheChecksumStrict",
     .line = "printf ':0400000001020304F2FFFF\\n:00000001FF\\n' >t.hex && "
             "{ pelrec convert --strict t.hex -o out.bin; s=$?; pelrec check t.hex; "
             "c=$?; rm t.hex; test $s = 3 && exit $c; }",
     .status = 3,
     .err = "pelrec: t.hex:1: text after the checksum\npelrec: t.hex:1: text after the checksum\n"},
    // Each format pair, the format told by the names' extensions.
    {.name = "BinaryToHex",
     .line = "pelrec convert pattern40.bin -o out.hex",
     .sameAs = {{"out.hex", "pattern40.hex"}}},
    {.name = "HexToMotorola",
     .line = "pelrec convert pattern40.hex -o out.mot",
     .sameAs = {{"out.mot", "pattern40.mot"}}},
    {.name = "MotorolaToHex",
     .line = "pelrec convert pattern40.mot -o out.hex",
     .sameAs = {{"out.hex", "pattern40.hex"}}},
    {.name = "HexToBinary",
     .line = "pelrec convert pattern40.hex -o out.bin --rom 16k",
     .sameAs = {{"out.bin", "expected-16k.bin"}}},
    {.name = "BinaryToMotorola",
     .line = "pelrec convert pattern40.bin -o out.srec",
     .sameAs = {{"out.srec", "pattern40.mot"}}},
    {.name = "MotorolaToBinary",
     .line = "pelrec convert pattern40.mot -o out.img --rom 16k",
     .sameAs = {{"out.img", "expected-16k.bin"}}},
    // A binary output's ROM by default holds the data and no more.
    {.name = "SmallestRomByDefault",
     .line = "pelrec convert pattern40.hex --to bin -o out",
     .sameAs = {{"out", "expected-16k.bin"}}},
    {.name = "RomWithCapitalK",
     .line = "pelrec convert pattern40.hex -o out.bin --rom 16K",
     .sameAs = {{"out.bin", "expected-16k.bin"}}},
    {.name = "RomOneMebibyte",
     .line = "pelrec convert pattern40.mot -o out.bin --rom 1M",
     .sameAs = {{"out.bin", "expected-1024k.bin"}}},
    // Format inference.
    {.name = "ExtensionsInAnyCase",
     .line = "cp pattern40.hex P.IHX && pelrec convert P.IHX -o OUT.SREC",
     .sameAs = {{"OUT.SREC", "pattern40.mot"}}},
    {.name = "IntelByContent",
     .line = "cp pattern40.hex noname && pelrec convert noname --to mot -o out",
     .sameAs = {{"out", "pattern40.mot"}}},
    {.name = "MotorolaByContent",
     .line = "cp pattern40.mot data.txt && pelrec convert data.txt -o out.hex",
     .sameAs = {{"out.hex", "pattern40.hex"}}},
    {.name = "BinaryByContent",
     .line = "cp pattern40.bin blob && pelrec convert blob -o out.hex",
     .sameAs = {{"out.hex", "pattern40.hex"}}},
    {.name = "FromOverridesExtension",
     .line = "cp pattern40.hex x.bin && pelrec convert --from hex x.bin -o out.mot",
     .sameAs = {{"out.mot", "pattern40.mot"}}},
    // What the readers find in a file's first lines wins over its name.
    {.name = "ContentOverridesTheExtension",
     .line = "cp pattern40.mot fw.hex && pelrec convert fw.hex --to bin --rom 16k -o out.bin",
     .err = "pelrec: fw.hex: warning: holds Motorola S-records, though its name says Intel HEX "
            "(--from hex reads it as that)\n",
     .sameAs = {{"out.bin", "expected-16k.bin"}}},
    {.name = "ContentOverridesABinaryExtension",
     .line = "cp pattern40.hex fw.bin && pelrec convert fw.bin -o out.mot",
     .err = "pelrec: fw.bin: warning: holds Intel HEX, though its name says binary (--from bin "
            "reads it as that)\n",
     .sameAs = {{"out.mot", "pattern40.mot"}}},
    {.name = "ContentPastADamagedFirstLine",
     .line = "pelrec convert --to mot - <late.hex >out.mot",
     .err = "pelrec: standard input:1: warning: not a record\n",
     .sameAs = {{"out.mot", "pattern40.mot"}}},
    // A text input in which no record is read is refused, not a blank image.
    {.name = "NoRecordInATextNamedForAFormat",
     .line = "pelrec convert notes.hex --to bin -o out.bin",
     .status = 3,
     .err = "pelrec: notes.hex: holds no record, read as Intel HEX\n"},
    {.name = "NoRecordInABinaryReadAsText",
     .line = "pelrec convert --from hex pattern40.bin -o out.mot",
     .status = 3,
     .err = "pelrec: pattern40.bin: holds no record, read as Intel HEX\n"},
    {.name = "NoRecordOnTheWayToABinary",
     .line = "pelrec convert --from mot pattern40.hex --rom 16k -o out.bin",
     .status = 3,
     .err = "pelrec: pattern40.hex: holds no record, read as Motorola S-records\n"},
    // Standard input and output, through pipes.
    {.name = "PipeIn",
     .line = "cat pattern40.hex | pelrec convert --from hex --to mot -o - - >out",
     .sameAs = {{"out", "pattern40.mot"}}},
    // Format names in any case, as extensions are.
    {.name = "FormatNamesInAnyCase",
     .line = "pelrec convert --from HEX --to Mot pattern40.hex -o out",
     .sameAs = {{"out", "pattern40.mot"}}},
    {.name = "PipeOut",
     .line = "pelrec convert pattern40.bin --to hex -o - | cat >out",
     .sameAs = {{"out", "pattern40.hex"}}},
    {.name = "PipeBothWays",
     .line = "cat pattern40.mot | pelrec convert --from mot --to bin --rom 16k - | cat >out",
     .sameAs = {{"out", "expected-16k.bin"}}},
    // A reader that leaves ends the command as it ends the GNU tools: quietly, by
    // SIGPIPE (128 + 13 in the shell).
    {.name = "ClosedPipe",
     .line =
         "head -c 1048576 /dev/zero >z.bin && { pelrec convert z.bin --to hex -o - 2>err; echo $? "
         ">status; } | true",
     .holding = {{"status", "141\n"}, {"err", ""}}},
    // A kernel file says it is empty and still has bytes to read.
    {.name = "KernelFile",
     .line = "cat /proc/version >v.bin && pelrec convert --from bin /proc/version --to hex -o "
             "out.hex && "
             "pelrec convert v.bin -o v.hex",
     .sameAs = {{"out.hex", "v.hex"}}},
    // Several inputs, each beside itself.
    {.name = "SeveralInputs",
     .line =
         "cp pattern40.hex a.hex && cp pattern40.hex b.ihx && pelrec convert --to mot a.hex b.ihx",
     .sameAs = {{"a.mot", "pattern40.mot"}, {"b.mot", "pattern40.mot"}}},
    // Flash images convert once their base is taken off.
    {.name = "BaseOfFlashImage",
     .line = "pelrec convert flash.mot --base 0x08000000 -o out.bin",
     .sameAs = {{"out.bin", "expected-16k.bin"}}},
    {.name = "BaseOfLinearAddress",
     .line = "pelrec convert flash.hex --base 0x08000000 -o out.mot",
     .sameAs = {{"out.mot", "pattern40.mot"}}},
    // The S7 record's start address, less the base, goes into a type 03 record.
    {.name = "BaseInDecimal",
     .line = "pelrec convert flash.mot --base 134217728 -o out.hex",
     .holding = {{"out.hex", ":020000020000FC\r\n"
                             ":2000000000070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CB"
                             "D2D950\r\n"
                             ":08002000E0E7EEF5FC030A1114\r\n"
                             ":0400000300000000F9\r\n"
                             ":00000001FF\r\n"}}},
    {.name = "RecordBelowBase",
     .line = "pelrec convert flash.mot --base 0x08000010 -o out.bin",
     .status = 5,
     .err = "pelrec: flash.mot:1: record at 0x8000000 lies below the base 0x8000010\n"},
    // Far below a base near the top of the 32 bits, not wrapped back into range.
    {.name = "RecordFarBelowBase",
     .line = "pelrec convert pattern40.mot --base 0xFFF80000 -o out.hex",
     .status = 5,
     .err = "pelrec: pattern40.mot:1: record at 0x0 lies below the base 0xFFF80000\n"},
    // Text outputs keep every address: linear address records above 1 MiB, and
    // the start address in a type 05 record.
    {.name = "FlashWithoutBase",
     .line = "pelrec convert flash.mot -o out.hex",
     .holding = {{"out.hex", ":020000040800F2\r\n"
                             ":2000000000070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CB"
                             "D2D950\r\n"
                             ":08002000E0E7EEF5FC030A1114\r\n"
                             ":0400000508000000EF\r\n"
                             ":00000001FF\r\n"}}},
    // --strict refuses damage that the lenient reading takes.
    {.name = "StrictListsDamage",
     .line = "pelrec convert --strict damaged.hex -o out.mot",
     .status = 3,
     .err = "pelrec: damaged.hex:2: checksum 0x51, should be 0x50\n"
            "pelrec: damaged.hex:3: not a record\n"
            "pelrec: damaged.hex:4: short record\n"},
    // The wrong checksum taken as it stands, the line that is no record skipped,
    // the short record's three bytes kept.
    {.name = "LenientTakesDamage",
     .line = "pelrec convert damaged.hex -o out.mot",
     .err = "pelrec: damaged.hex:2: warning: checksum 0x51, should be 0x50\n"
            "pelrec: damaged.hex:3: warning: not a record\n"
            "pelrec: damaged.hex:4: warning: short record\n",
     .holding = {{"out.mot",
                  "S22400000000070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CBD2D94B\n"
                  "S207000020E0E7EE23\n"
                  "S804000000FB\n"}}},
    {.name = "StrictOnUndamagedFile",
     .line = "pelrec convert --strict pattern40.hex -o out.mot",
     .sameAs = {{"out.mot", "pattern40.mot"}}},
    // Addresses are 32 bits: a binary at --base becomes text at that address,
    // and comes back from it.
    {.name = "BinaryAtBaseToHex",
     .line = "pelrec convert --base 0x08000000 pattern40.bin -o out.hex && "
             "pelrec convert --base 0x08000000 out.hex -o back.bin",
     .sameAs = {{"back.bin", "expected-16k.bin"}},
     .holding = {{"out.hex", ":020000040800F2\r\n"
                             ":2000000000070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CB"
                             "D2D950\r\n"
                             ":08002000E0E7EEF5FC030A1114\r\n"
                             ":00000001FF\r\n"}}},
    {.name = "CropsKeepOnlyTheirData",
     .line = "pelrec convert --crop 8-15 --crop 0x20-0x21 pattern40.hex -o out.mot",
     .holding = {{"out.mot", "S20C000008383F464D545B626967\nS206000020E0E712\nS804000000FB\n"}}},
    {.name = "FillOfABinary",
     .line = "pelrec convert --fill 0 --crop 0-3 pattern40.hex -o out.bin && "
             "head -c 4 out.bin >first && tail -c +5 out.bin | tr -d '\\000' | wc -c >rest",
     .holding = {{"first", std::string("\x00\x07\x0E\x15", 4)}, {"rest", "0\n"}}},
    {.name = "StartAddressGiven",
     .line = "pelrec convert --start 0x195 pattern40.hex -o out.mot && tail -1 out.mot >end",
     .holding = {{"end", "S80400019565\n"}}},
    {.name = "LinearRecordsForced",
     .line = "pelrec convert --record-type 04 pattern40.bin -o out.hex && head -1 out.hex >first",
     .holding = {{"first", ":020000040000FA\r\n"}}},
    {.name = "S3WithSixteenBytes",
     .line = "pelrec convert --record-type S3 --record-bytes 16 pattern40.bin -o out.mot",
     .holding = {{"out.mot", "S3150000000000070E151C232A31383F464D545B6269A2\n"
                             "S3150000001070777E858C939AA1A8AFB6BDC4CBD2D992\n"
                             "S30D00000020E0E7EEF5FC030A110E\n"
                             "S70500000000FA\n"}}},
    // What a record type cannot reach is named: the data past its reach, else
    // the start address.
    {.name = "RecordTypeThatCannotReach",
     .line = "pelrec convert --record-type S1 --base 0x10000 pattern40.bin -o out.mot",
     .status = 64,
     .err = "pelrec: --record-type S1 cannot reach the data at 0x10000, above 64 KiB\n"
            "Run pelrec --help for usage.\n"},
    {.name = "SegmentRecordsCannotReachTheData",
     .line = "pelrec convert --record-type 02 --base 0xFFFF0 pattern40.bin -o out.hex",
     .status = 64,
     .err = "pelrec: --record-type 02 cannot reach the data at 0x100000, above 1 MiB\n"
            "Run pelrec --help for usage.\n"},
    {.name = "SegmentRecordsCannotReachTheStart",
     .line = "pelrec convert --record-type 02 --start 0x12345678 --base 0x100 pattern40.bin -o "
             "out.hex",
     .status = 64,
     .err = "pelrec: --record-type 02 cannot reach the start address 0x12345678, above 1 MiB\n"
            "Run pelrec --help for usage.\n"},
    {.name = "S2RecordsCannotReachTheStart",
     .line = "pelrec convert --record-type S2 --start 0x1000000 pattern40.bin -o out.mot",
     .status = 64,
     .err = "pelrec: --record-type S2 cannot reach the start address 0x1000000, above 16 MiB\n"
            "Run pelrec --help for usage.\n"},
    {.name = "RecordTypeOfTheOtherFormat",
     .line = "pelrec convert --record-type S1 pattern40.bin -o out.hex",
     .status = 64,
     .err = "pelrec: --record-type S1 is not a record type of Intel HEX\n"
            "Run pelrec --help for usage.\n"},
    {.name = "MoreBytesThanARecordHolds",
     .line = "pelrec convert --record-bytes 252 pattern40.bin -o out.mot",
     .status = 64,
     .err = "pelrec: --record-bytes 252 is more than an S2 record holds (251)\n"
            "Run pelrec --help for usage.\n"},
    // An option that would change nothing is refused.
    {.name = "RomBetweenTextFormats",
     .line = "pelrec convert --rom 16k pattern40.hex -o out.mot",
     .status = 64,
     .err = "pelrec: --rom has no effect on a conversion from Intel HEX to Motorola "
            "S-records\nRun pelrec --help for usage.\n"},
    {.name = "FillOfATextOutput",
     .line = "pelrec convert --fill 0 pattern40.bin -o out.hex",
     .status = 64,
     .err = "pelrec: --fill has no effect on a text output without --checksum\nRun pelrec --help "
            "for usage.\n"},
    {.name = "StartOfABinaryOutput",
     .line = "pelrec convert --start 0 pattern40.hex -o out.bin",
     .status = 64,
     .err = "pelrec: --start has no effect on a binary output\nRun pelrec --help for usage.\n"},
    {.name = "StrictOnABinaryInput",
     .line = "pelrec convert --strict pattern40.bin -o out.hex",
     .status = 64,
     .err = "pelrec: --strict has no effect on a binary input\nRun pelrec --help for usage.\n"},
    // split and join refuse them as convert does.
    {.name = "StrictOnABinaryInputToSplit",
     .line = "pelrec split --strict pattern40.bin a.hex b.hex",
     .status = 64,
     .err = "pelrec: --strict has no effect on a binary input\nRun pelrec --help for usage.\n"},
    {.name = "FillOfATextOutputOfJoin",
     .line = "pelrec join --fill 0 --to hex -o - pattern40.bin pattern40.bin",
     .status = 64,
     .err = "pelrec: --fill has no effect on a text output without --checksum\nRun pelrec --help "
            "for usage.\n"},
    {.name = "StartOfABinaryOutputOfJoin",
     .line = "pelrec join --start 0x10 -o j.bin pattern40.bin pattern40.bin",
     .status = 64,
     .err = "pelrec: --start has no effect on a binary output\nRun pelrec --help for usage.\n"},
    {.name = "RomOfATextOutputOfJoin",
     .line = "pelrec join --rom 16k -o j.hex pattern40.bin pattern40.bin",
     .status = 64,
     .err = "pelrec: --rom has no effect on a text output\nRun pelrec --help for usage.\n"},
    {.name = "RecordBytesOfABinaryOutputOfJoin",
     .line = "pelrec join --record-bytes 16 -o j.bin pattern40.bin pattern40.bin",
     .status = 64,
     .err = "pelrec: --record-bytes has no effect on a binary output\nRun pelrec --help for "
            "usage.\n"},
    // Every data byte lies in the ROM: one that starts inside and runs past is
    // refused at its first byte past the end.
    {.name = "RecordRunningPastTheRom",
     .line = "pelrec convert --base 0x3FF8 pattern40.bin -o past.hex && "
             "pelrec convert past.hex --rom 16k -o out.bin; s=$?; rm past.hex; exit $s",
     .status = 5,
     .err = "pelrec: past.hex:2: data at 0x4000 lies past the 16 KiB ROM\n"},
    // The default ROM holds the highest data byte, as info says.
    {.name = "DefaultRomAboveOneMebibyte",
     .line = "pelrec convert --base 0x100000 pattern40.bin -o m.hex && pelrec convert m.hex -o "
             "m.bin && wc -c <m.bin >size && pelrec info m.hex | tail -1 >info",
     .holding = {{"size", "2097152\n"},
                 {"info", "  ROM too small: 16k 32k 64k 128k 256k 512k 1024k\n"}}},
    {.name = "BinaryPastSixteenMebibytes",
     .line = "pelrec convert --base 0x1000000 pattern40.bin -o g.mot && pelrec convert g.mot -o "
             "out.bin; s=$?; rm g.mot; exit $s",
     .status = 5,
     .err = "pelrec: g.mot:1: data at 0x1000000 lies past 16 MiB, the most a binary output "
            "holds; --crop or --base keeps less\n"},
    // Flash at 0 and configuration words far above: the message names the first
    // byte past 16 MiB, not the limit.
    {.name = "BinaryWithDataFarAboveItsFlash",
     .line =
         "printf ':0100000011EE\\n:020000041000EA\\n:01100000AA45\\n:00000001FF\\n' >nrf.hex && "
         "pelrec convert nrf.hex -o out.bin; s=$?; rm nrf.hex; exit $s",
     .status = 5,
     .err = "pelrec: nrf.hex:3: data at 0x10001000 lies past 16 MiB, the most a binary output "
            "holds; --crop or --base keeps less\n"},
    // Bytes an input sets twice: the later stands, with a warning; --strict
    // and check refuse them, naming both lines.
    {.name = "OverlapInsideAnInput",
     .line = "printf ':0100000011EE\\n:0100000022DD\\n:00000001FF\\n' >twice.hex && "
             "pelrec convert twice.hex -o out.mot",
     .err = "pelrec: twice.hex:2: warning: 0x0-0x0 already set by twice.hex:1\n",
     // Written once, the later value, as a binary output keeps it.
     .holding = {{"out.mot", "S20500000022D8\nS804000000FB\n"}}},
    {.name = "OverlapInsideAnInputStrict",
     .line = "printf ':0100000011EE\\n:0100000022DD\\n:00000001FF\\n' >twice.hex && "
             "pelrec convert --strict twice.hex -o out.mot; s=$?; rm twice.hex; exit $s",
     .status = 3,
     .err = "pelrec: twice.hex:2: 0x0-0x0 already set by twice.hex:1\n"},
    // Line ends that hide data. Lines ending in a bare CR read as one line, as
    // the library reads them (its bytes are written), with a warning; --strict
    // and check refuse them. CR LF hides nothing.
    {.name = "CrOnlyHex",
     .line = "printf ':0100000055AA\\r:010001006698\\r:00000001FF\\r' >cr.hex && "
             "pelrec convert cr.hex -o out.mot",
     .err = "pelrec: cr.hex:1: warning: CR without LF: what follows is read as part of this "
            "line\n",
     .holding = {{"out.mot", "S20500000055A5\n"}}},
    {.name = "CrOnlyHexStrict",
     .line = "printf ':0100000055AA\\r:010001006698\\r:00000001FF\\r' >cr.hex && "
             "pelrec convert --strict cr.hex -o out.mot; s=$?; rm cr.hex; exit $s",
     .status = 3,
     .err = "pelrec: cr.hex:1: CR without LF: what follows is read as part of this line\n"},
    {.name = "CrOnlyHexCheck",
     .line = "printf ':0100000055AA\\r:010001006698\\r:00000001FF\\r' >cr.hex && "
             "pelrec check cr.hex; s=$?; rm cr.hex; exit $s",
     .status = 3,
     .err = "pelrec: cr.hex:1: CR without LF: what follows is read as part of this line\n"},
    {.name = "CrOnlySRecords",
     .line = "printf 'S104000055A6\\rS10400016694\\rS9030000FC\\r' >cr.mot && "
             "pelrec convert cr.mot -o out.hex",
     .err = "pelrec: cr.mot:1: warning: CR without LF: what follows is read as part of this "
            "line\n",
     .holding = {{"out.hex", ":020000020000FC\r\n:0100000055AA\r\n"}}},
    {.name = "CrOnlySRecordsStrict",
     .line = "printf 'S104000055A6\\rS10400016694\\rS9030000FC\\r' >cr.mot && "
             "pelrec convert --strict cr.mot -o out.hex; s=$?; rm cr.mot; exit $s",
     .status = 3,
     .err = "pelrec: cr.mot:1: CR without LF: what follows is read as part of this line\n"},
    {.name = "CrOnlySRecordsCheck",
     .line = "printf 'S104000055A6\\rS10400016694\\rS9030000FC\\r' >cr.mot && "
             "pelrec check cr.mot; s=$?; rm cr.mot; exit $s",
     .status = 3,
     .err = "pelrec: cr.mot:1: CR without LF: what follows is read as part of this line\n"},
    // A CR in the middle of a later line is told at that line.
    {.name = "BareCrOnALaterLine",
     .line = "printf ':0100000055AA\\r\\n:010001006698\\r:00000001FF\\r\\n' >mid.hex && "
             "pelrec check mid.hex; s=$?; rm mid.hex; exit $s",
     .status = 3,
     .err = "pelrec: mid.hex:2: CR without LF: what follows is read as part of this line\n"},
    {.name = "CrLfHexStrict",
     .line = "pelrec convert --strict pattern40.hex -o out.mot && pelrec check pattern40.hex",
     .sameAs = {{"out.mot", "pattern40.mot"}}},
    {.name = "CrLfSRecordsStrict",
     .line = "printf 'S104000055A6\\r\\nS9030000FC\\r\\n' >crlf.mot && "
             "pelrec convert --strict crlf.mot -o out.hex && pelrec check crlf.mot",
     .holding = {{"out.hex", ":020000020000FC\r\n:0100000055AA\r\n:00000001FF\r\n"}}},
    // A run of Ctrl-Z at a file's end is padding, in either format; text after a
    // Ctrl-Z is not: Intel HEX ends at the Ctrl-Z (a warning tells what is lost),
    // S-records read it as a line of their own.
    {.name = "CtrlZPaddingHex",
     .line = "printf ':0100000055AA\\r\\n:00000001FF\\r\\n\\032\\032\\032' >z.hex && "
             "pelrec convert --strict z.hex -o out.mot && pelrec check z.hex",
     .holding = {{"out.mot", "S20500000055A5\nS804000000FB\n"}}},
    {.name = "CtrlZPaddingSRecords",
     .line = "printf 'S104000055A6\\r\\nS9030000FC\\r\\n\\032\\032' >z.mot && "
             "pelrec convert --strict z.mot -o out.hex && pelrec check z.mot",
     .holding = {{"out.hex", ":020000020000FC\r\n:0100000055AA\r\n:00000001FF\r\n"}}},
    {.name = "CtrlZPaddingAfterTheLastRecordsLine",
     .line = "printf 'S104000055A6\\r\\nS9030000FC\\032' >z.mot && "
             "pelrec convert z.mot -o out.hex && pelrec check z.mot",
     .holding = {{"out.hex", ":020000020000FC\r\n:0100000055AA\r\n:00000001FF\r\n"}}},
    // Padding longer than the reader looks ahead is padding still; a long run
    // with text after it is a line as before, read a piece at a time.
    {.name = "LongCtrlZPaddingSRecords",
     .line = "{ printf 'S104000055A6\\r\\nS9030000FC\\r\\n'; head -c 70000 /dev/zero | tr '\\0' "
             "'\\032'; } >z.mot && pelrec convert --strict z.mot -o out.hex && pelrec check z.mot",
     .holding = {{"out.hex", ":020000020000FC\r\n:0100000055AA\r\n:00000001FF\r\n"}}},
    {.name = "LongCtrlZRunBeforeARecordSRecords",
     .line = "{ printf 'S104000055A6\\n'; head -c 75900 /dev/zero | tr '\\0' '\\032'; "
             "printf 'S10400016694\\nS9030000FC\\n'; } >zr.mot && pelrec convert zr.mot -o out.hex",
     .err = "pelrec: zr.mot:2: warning: not a record\n",
     .holding = {{"out.hex",
                  ":020000020000FC\r\n:0100000055AA\r\n:010001006698\r\n:00000001FF\r\n"}}},
    {.name = "RecordsAfterCtrlZHex",
     .line = "printf ':0100000055AA\\r\\n\\032:010001006698\\r\\n:00000001FF\\r\\n' >zm.hex && "
             "pelrec convert zm.hex -o out.mot",
     .err = "pelrec: zm.hex:2: warning: text after Ctrl-Z, which ends the file, is not read\n",
     .holding = {{"out.mot", "S20500000055A5\n"}}},
    {.name = "RecordsAfterCtrlZHexStrict",
     .line = "printf ':0100000055AA\\r\\n\\032:010001006698\\r\\n:00000001FF\\r\\n' >zm.hex && "
             "pelrec convert --strict zm.hex -o out.mot; s=$?; rm zm.hex; exit $s",
     .status = 3,
     .err = "pelrec: zm.hex:2: text after Ctrl-Z, which ends the file, is not read\n"},
    {.name = "RecordsAfterCtrlZHexCheck",
     .line = "printf ':0100000055AA\\r\\n\\032\\032\\r\\n' >zm.hex && "
             "pelrec check zm.hex; s=$?; rm zm.hex; exit $s",
     .status = 3,
     .err = "pelrec: zm.hex:2: text after Ctrl-Z, which ends the file, is not read\n"},
    {.name = "RecordsAfterCtrlZSRecords",
     .line = "printf 'S104000055A6\\n\\032S10400016694\\nS9030000FC\\n' >zm.mot && "
             "pelrec convert zm.mot -o out.hex",
     .err = "pelrec: zm.mot:2: warning: not a record\n",
     .holding = {{"out.hex", ":020000020000FC\r\n:0100000055AA\r\n:00000001FF\r\n"}}},
    {.name = "RecordsAfterCtrlZSRecordsStrict",
     .line = "printf 'S104000055A6\\n\\032\\nS10400016694\\nS9030000FC\\n' >zm.mot && "
             "pelrec convert --strict zm.mot -o out.hex; s=$?; rm zm.mot; exit $s",
     .status = 3,
     .err = "pelrec: zm.mot:2: not a record\n"},
    {.name = "RecordsAfterCtrlZSRecordsCheck",
     .line = "printf 'S104000055A6\\n\\032S10400016694\\nS9030000FC\\n' >zm.mot && "
             "pelrec check zm.mot; s=$?; rm zm.mot; exit $s",
     .status = 3,
     .err = "pelrec: zm.mot:2: not a record\n"},
    // Lenient damage: a few warnings, then a count.
    {.name = "WarningsCapped",
     .line = "{ for i in 1 2 3 4 5 6 7; do echo junk; done; cat pattern40.hex; } >many.hex && "
             "pelrec convert many.hex -o out.mot",
     .err = "pelrec: many.hex:1: warning: not a record\n"
            "pelrec: many.hex:2: warning: not a record\n"
            "pelrec: many.hex:3: warning: not a record\n"
            "pelrec: many.hex:4: warning: not a record\n"
            "pelrec: many.hex:5: warning: not a record\n"
            "pelrec: many.hex: warning: 7 damaged lines in all; check lists every one, "
            "--strict refuses them\n",
     .sameAs = {{"out.mot", "pattern40.mot"}}},
    // merge: inputs in order into one image, each with its own address records.
    {.name = "MergeTwoTexts",
     .line = "pelrec convert --base 0x100 pattern40.bin -o hi.hex && "
             "pelrec merge pattern40.hex hi.hex -o out.mot",
     .holding = {{"out.mot",
                  "S22400000000070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CBD2D94B\n"
                  "S20C000020E0E7EEF5FC030A110F\n"
                  "S22400010000070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CBD2D94A\n"
                  "S20C000120E0E7EEF5FC030A110E\n"
                  "S804000000FB\n"}}},
    {.name = "MergeBinariesAtTheirAddresses",
     .line = "pelrec merge pattern40.bin@0x08000000 pattern40.bin@0x08004000 -o out.hex",
     .holding = {{"out.hex",
                  ":020000040800F2\r\n"
                  ":2000000000070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CBD2D950\r\n"
                  ":08002000E0E7EEF5FC030A1114\r\n"
                  ":2040000000070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CBD2D910\r\n"
                  ":08402000E0E7EEF5FC030A11D4\r\n"
                  ":00000001FF\r\n"}}},
    {.name = "MergeOfIdenticalBytes",
     .line = "pelrec merge pattern40.hex pattern40.mot -o out.hex",
     .sameAs = {{"out.hex", "pattern40.hex"}}},
    {.name = "MergeConflict",
     .line = "pelrec convert --base 0x10 pattern40.bin -o ov.hex && "
             "pelrec merge pattern40.hex ov.hex -o out.mot; s=$?; rm ov.hex; exit $s",
     .status = 4,
     .err = "pelrec: ov.hex:2: 0x10-0x1F already set by pattern40.hex:2\n"
            "pelrec: ov.hex:2: 0x20-0x27 already set by pattern40.hex:3\n"},
    {.name = "MergeKeepsTheFirst",
     .line = "pelrec convert --base 0x10 pattern40.bin -o ov.hex && "
             "pelrec merge --overlap first pattern40.hex ov.hex -o out.bin && "
             "head -c 48 out.bin | tail -c 8 >at40",
     .holding = {{"at40", "\xA8\xAF\xB6\xBD\xC4\xCB\xD2\xD9"}}},
    {.name = "MergeKeepsTheLast",
     .line = "pelrec convert --base 0x10 pattern40.bin -o ov.hex && "
             "pelrec merge --overlap last pattern40.hex ov.hex -o out.bin && "
             "head -c 24 out.bin | tail -c 8 >at16",
     .holding = {{"at16", std::string("\x00\x07\x0E\x15\x1C\x23\x2A\x31", 8)}}},
    {.name = "MergeAddressOfAText",
     .line = "pelrec merge pattern40.hex@0x100 -o out.mot",
     .status = 64,
     .err = "pelrec: pattern40.hex: @ADDR places a binary input; this is Intel HEX\n"
            "Run pelrec --help for usage.\n"},
    // Each failure with its status and its words.
    {.name = "MissingInput",
     .line = "pelrec convert nothing.bin -o out.hex",
     .status = 1,
     .err = "pelrec: nothing.bin: No such file or directory\n"},
    {.name = "MissingOutputDirectory",
     .line = "pelrec convert pattern40.bin -o no/out.hex",
     .status = 1,
     .err = "pelrec: no/out.hex: No such file or directory\n"},
    {.name = "OutputIsInput",
     .line = "pelrec convert --to mot pattern40.hex -o pattern40.hex",
     .status = 64,
     .err = "pelrec: pattern40.hex: is the output of pattern40.hex and that input itself; "
            "nothing written\n",
     .kept = {"pattern40.hex"}},
    {.name = "BinaryTooLarge",
     .line = "pelrec convert big.bin --rom 16k -o out.hex",
     .status = 2,
     .err = "pelrec: big.bin: 16385 bytes do not fit the 16 KiB ROM\n"},
    {.name = "RecordPastRom",
     .line = "pelrec convert two-ranges.hex --rom 64k -o out.bin",
     .status = 5,
     .err = "pelrec: two-ranges.hex:3: data at 0x1A000 lies past the 64 KiB ROM\n"},
    // The first byte past the ROM is named, with the line it came from.
    {.name = "RecordPastRomOfSRecords",
     .line = "pelrec convert flash.mot --base 0x07FF0000 --rom 64k -o out.bin",
     .status = 5,
     .err = "pelrec: flash.mot:1: data at 0x8000000 lies past the 64 KiB ROM\n"},
    {.name = "NoOutputFormat",
     .line = "pelrec convert pattern40.bin",
     .status = 64,
     .err = "pelrec: cannot tell the output format: give --to, or -o with a .bin, .hex, .mot, "
            ".vmem, .mif, .coe or .h name\n"},
    {.name = "NoFormatForStandardOutput",
     .line = "pelrec convert pattern40.bin -o -",
     .status = 64,
     .err = "pelrec: cannot tell the output format: give --to, or -o with a .bin, .hex, .mot, "
            ".vmem, .mif, .coe or .h name\n"},
    // Every verb tells an output name of no format, or of one only read, alike,
    // before it reads or writes anything.
    {.name = "OutputNameOfNoFormat",
     .line = "pelrec convert pattern40.hex -o out.txt",
     .status = 64,
     .err = "pelrec: out.txt: cannot tell the output format: give --to, or a .bin, .hex, .mot, "
            ".vmem, .mif, .coe or .h name\n",
     .absent = {"out.txt"}},
    {.name = "OutputNameOfNoFormatInMerge",
     .line = "pelrec merge pattern40.hex -o out.txt",
     .status = 64,
     .err = "pelrec: out.txt: cannot tell the output format: give --to, or a .bin, .hex, .mot, "
            ".vmem, .mif, .coe or .h name\n",
     .absent = {"out.txt"}},
    {.name = "OutputNameOfNoFormatInJoin",
     .line = "pelrec join -o out.txt pattern40.bin pattern40.bin",
     .status = 64,
     .err = "pelrec: out.txt: cannot tell the output format: give --to, or a .bin, .hex, .mot, "
            ".vmem, .mif, .coe or .h name\n",
     .absent = {"out.txt"}},
    {.name = "OutputNameOfNoFormatInSplit",
     .line = "pelrec split pattern40.hex even.bin odd.txt",
     .status = 64,
     .err = "pelrec: odd.txt: cannot tell the output format: give --to, or a .bin, .hex, .mot, "
            ".vmem, .mif, .coe or .h name\n",
     .absent = {"even.bin", "odd.txt"}},
    {.name = "OutputNameOfElf",
     .line = "pelrec convert pattern40.hex -o out.elf",
     .status = 64,
     .err = "pelrec: out.elf: ELF is read, never written: give --to, or a .bin, .hex, .mot, .vmem, "
            ".mif, .coe or .h name\n",
     .absent = {"out.elf"}},
    {.name = "OutputNameOfElfInMerge",
     .line = "pelrec merge pattern40.hex -o OUT.AXF",
     .status = 64,
     .err = "pelrec: OUT.AXF: ELF is read, never written: give --to, or a .bin, .hex, .mot, .vmem, "
            ".mif, .coe or .h name\n",
     .absent = {"OUT.AXF"}},
    {.name = "OutputNameOfElfInJoin",
     .line = "pelrec join -o out.elf pattern40.bin pattern40.bin",
     .status = 64,
     .err = "pelrec: out.elf: ELF is read, never written: give --to, or a .bin, .hex, .mot, .vmem, "
            ".mif, .coe or .h name\n",
     .absent = {"out.elf"}},
    {.name = "OutputNameOfElfInSplit",
     .line = "pelrec split pattern40.hex even.elf odd.bin",
     .status = 64,
     .err = "pelrec: even.elf: ELF is read, never written: give --to, or a .bin, .hex, .mot, "
            ".vmem, .mif, .coe or .h name\n",
     .absent = {"even.elf", "odd.bin"}},
    // --to decides over the name.
    {.name = "ToOverAnElfName",
     .line = "pelrec join --to bin -o out.elf pattern40.bin pattern40.bin",
     .check = "test -s out.elf"},
    // S-records by the output's name; where the name's type cannot reach the
    // data, the smallest type that can, told.
    {.name = "SRecordsByNameS19",
     .line = "pelrec convert pattern40.hex -o out.s19",
     .holding = {{"out.s19", "S123000000070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CB"
                             "D2D94C\nS10B0020E0E7EEF5FC030A1110\nS9030000FC\n"}}},
    {.name = "SRecordsByNameS37",
     .line = "pelrec convert pattern40.hex -o out.s37",
     .holding = {{"out.s37", "S3250000000000070E151C232A31383F464D545B626970777E858C939AA1A8AFB6"
                             "BDC4CBD2D94A\nS30D00000020E0E7EEF5FC030A110E\nS70500000000FA\n"}}},
    {.name = "SRecordsByNameThatCannotReach",
     .line = "pelrec convert --base 0x10000 pattern40.bin -o OUT.S19",
     .err = "pelrec: OUT.S19: warning: .S19 names S1 records, which reach below 0x10000; 0x10000 "
            "needs S2, written so (--record-type S2 says it)\n",
     .holding = {{"OUT.S19", "S22401000000070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4"
                             "CBD2D94A\nS20C010020E0E7EEF5FC030A110E\nS804000000FB\n"}}},
    // A rewrite in the input's own format is a conversion like any other.
    {.name = "SameFormat",
     .line = "pelrec convert pattern40.hex -o out.ihx",
     .sameAs = {{"out.ihx", "pattern40.hex"}}},
    {.name = "SameFormatCroppedInSixteenByteRecords",
     .line = "pelrec convert --crop 0x10-0x27 --record-bytes 16 pattern40.hex -o out.ihx",
     .holding = {{"out.ihx", ":020000020000FC\r\n"
                             ":1000100070777E858C939AA1A8AFB6BDC4CBD2D998\r\n"
                             ":08002000E0E7EEF5FC030A1114\r\n"
                             ":00000001FF\r\n"}}},
    {.name = "OutputWithSeveralInputs",
     .line = "pelrec convert pattern40.hex pattern40.mot -o out.bin",
     .status = 64,
     .err = "pelrec: -o takes one INPUT; without it each INPUT gets its own output\n"},
    {.name = "InvalidRom",
     .line = "pelrec convert pattern40.hex --rom 3M -o out.bin",
     .status = 64,
     .err = "pelrec: --rom: ROM size 3M is not one of 16k 32k 64k 128k 256k 512k 1024k 2M 4M "
            "8M 16M\n"
            "Run pelrec --help for usage.\n"},
    // Numbers, --base's among them: numbers_test.cpp.
    {.name = "InvalidFormat",
     .line = "pelrec convert --to elf pattern40.hex",
     .status = 64,
     .err = "pelrec: --to: elf not in {bin,hex,mot,ti-txt,vmem,mif,coe,c-array}\nRun pelrec --help "
            "for usage.\n"},
    {.name = "UnknownCommand",
     .line = "pelrec frobnicate",
     .status = 64,
     .err = "pelrec: frobnicate: unknown command; the commands are convert, merge, split, join, "
            "compare, info, check, checksum and dump\n"
            "Run pelrec --help for usage.\n"},
    {.name = "NoInput",
     .line = "pelrec convert --to hex",
     .status = 64,
     .err = "pelrec: INPUT is required\nRun pelrec --help for usage.\n"},
    // Names are printed with their control characters escaped.
    {.name = "NameWithANewline",
     .line = "pelrec convert \"$(printf 'no\\nsuch.hex')\" -o out.mot",
     .status = 1,
     .err = "pelrec: no\\nsuch.hex: No such file or directory\n"},
    {.name = "StandardInputTwice",
     .line = "pelrec convert --to hex - -",
     .status = 64,
     .err = "pelrec: standard input: named more than once; it can be read only once\n"
            "Run pelrec --help for usage.\n"},
    {.name = "StandardInputTwiceByAnotherName",
     .line = "pelrec convert --to hex - /dev/stdin",
     .status = 64,
     .err = "pelrec: standard input: named more than once; it can be read only once\n"
            "Run pelrec --help for usage.\n"},
    {.name = "StandardInputPlacedTwice",
     .line = "pelrec merge -o - --to hex -- -@0 -@0x100",
     .status = 64,
     .err = "pelrec: standard input: named more than once; it can be read only once\n"
            "Run pelrec --help for usage.\n"},
    {.name = "UnknownOption",
     .line = "pelrec -V",
     .status = 64,
     .err = "pelrec: -V: unknown option\nRun pelrec --help for usage.\n"},
    {.name = "NoCommand",
     .line = "pelrec",
     .status = 64,
     .err = "pelrec: a command is required: convert, merge, split, join, compare, info, check, "
            "checksum or dump\n"
            "Run pelrec --help for usage.\n"},
    // Help and version on standard output.
    {.name = "Help", .line = "pelrec --help", .outStart = "pelrec converts ROM images"},
    {.name = "ConvertHelp", .line = "pelrec convert --help", .outStart = "Convert each INPUT"},
    {.name = "Version", .line = "pelrec --version", .out = "pelrec " PELGRIN_TEST_VERSION "\n"},
};

INSTANTIATE_TEST_SUITE_P(Lines, Convert, ::testing::ValuesIn(kCases), rowName);

// A failed conversion leaves the old output as it was; a good one replaces it
// and keeps its mode.
TEST(ConvertOutput, IsReplacedOnlyOnSuccess) {
    const TempDir dir;
    writeFixtures(dir);
    writeFile(dir / "out.bin", "old");
    ASSERT_EQ(::chmod((dir / "out.bin").c_str(), 0640), 0);

    const Ran failed = sh(dir, "pelrec convert two-ranges.hex --rom 64k -o out.bin");
    EXPECT_EQ(failed.status, 5);
    EXPECT_EQ(readFile(dir / "out.bin"), "old");
    const Ran good = sh(dir, "pelrec convert pattern40.hex --rom 16k -o out.bin");
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_TRUE(readFile(dir / "out.bin") == readFile(dir / "expected-16k.bin"));
    struct stat info {};
    ASSERT_EQ(::stat((dir / "out.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Nothing but the fixtures and the output.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

} // namespace
} // namespace pelrec::testing
