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

struct Case {
    const char* name;
    const char* line;
    int status = 0;
    // Files the line must leave, each equal to a fixture file or holding a text.
    std::vector<std::pair<const char*, const char*>> sameAs = {};
    std::vector<std::pair<const char*, const char*>> holding = {};
    // Fixture files that must keep their bytes.
    std::vector<const char*> kept = {};
    const char* err = ""; // all of standard error
    const char* out = ""; // the start of standard output
};

using pelrec::testing::operator<<;

class Convert : public ::testing::TestWithParam<Case> {};

TEST_P(Convert, LeavesTheFilesAndSaysWhy) {
    const Case& c = GetParam();
    const TempDir dir;
    writeFixtures(dir);
    const auto before = std::distance(std::filesystem::directory_iterator(dir.path()), {});
    const Ran run = sh(dir, c.line);

    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out.substr(0, std::string(c.out).size()), c.out);
    if (c.status != 0) {
        EXPECT_EQ(run.out, "") << "a failure writes nothing on standard output";
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), before)
            << "a failure leaves no file behind";
    }
    for (const auto& [file, fixture] : c.sameAs)
        EXPECT_TRUE(readFile(dir / file) == readFile(dir / fixture))
            << file << " is not " << fixture;
    for (const auto& [file, text] : c.holding) EXPECT_EQ(readFile(dir / file), text) << file;
    for (const char* file : c.kept) EXPECT_TRUE(readFile(dir / file) == dataFile(file)) << file;
}

const Case kCases[] = {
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
     .line = "pelrec convert pattern40.bin -o out.s19",
     .sameAs = {{"out.s19", "pattern40.mot"}}},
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
     .sameAs = {{"out.bin", "expected-16k.bin"}},
     .err = "pelrec: fw.hex: warning: holds Motorola S-records, though its name says Intel HEX "
            "(--from hex reads it as that)\n"},
    {.name = "ContentOverridesABinaryExtension",
     .line = "cp pattern40.hex fw.bin && pelrec convert fw.bin -o out.mot",
     .sameAs = {{"out.mot", "pattern40.mot"}},
     .err = "pelrec: fw.bin: warning: holds Intel HEX, though its name says binary (--from bin "
            "reads it as that)\n"},
    {.name = "ContentPastADamagedFirstLine",
     .line = "pelrec convert --to mot - <late.hex >out.mot",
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
    {.name = "BaseInDecimal",
     .line = "pelrec convert flash.mot --base 134217728 -o out.hex",
     .sameAs = {{"out.hex", "pattern40.hex"}}},
    {.name = "RecordBelowBase",
     .line = "pelrec convert flash.mot --base 0x08000010 -o out.bin",
     .status = 5,
     .err = "pelrec: flash.mot:1: record at 0x8000000 lies below the base 0x8000010\n"},
    // Far below a base near the top of the 32 bits, not wrapped back into range.
    {.name = "RecordFarBelowBase",
     .line = "pelrec convert pattern40.mot --base 0xFFF80000 -o out.hex",
     .status = 5,
     .err = "pelrec: pattern40.mot:1: record at 0x0 lies below the base 0xFFF80000\n"},
    {.name = "FlashWithoutBase",
     .line = "pelrec convert flash.mot -o out.hex",
     .status = 5,
     .err = "pelrec: flash.mot:1: record at 0x8000000 lies past the 1 MiB address range\n"},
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
     .holding = {{"out.mot",
                  "S22400000000070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CBD2D94B\n"
                  "S207000020E0E7EE23\n"
                  "S804000000FB\n"}}},
    {.name = "StrictOnSoundFile",
     .line = "pelrec convert --strict pattern40.hex -o out.mot",
     .sameAs = {{"out.mot", "pattern40.mot"}}},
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
     .kept = {"pattern40.hex"},
     .err = "pelrec: pattern40.hex: is the output of pattern40.hex and that input itself; "
            "nothing written\n"},
    {.name = "BinaryTooLarge",
     .line = "pelrec convert big.bin --rom 16k -o out.hex",
     .status = 2,
     .err = "pelrec: big.bin: 16385 bytes do not fit the 16 KiB ROM\n"},
    {.name = "RecordPastRom",
     .line = "pelrec convert two-ranges.hex --rom 64k -o out.bin",
     .status = 5,
     .err = "pelrec: two-ranges.hex:3: record at 0x1A000 lies past the 64 KiB ROM\n"},
    // The second step's record is one of the intermediate file, which has no lines to show.
    {.name = "RecordPastRomOfSRecords",
     .line = "pelrec convert flash.mot --base 0x07FF0000 --rom 64k -o out.bin",
     .status = 5,
     .err = "pelrec: flash.mot: record at 0x10020 lies past the 64 KiB ROM\n"},
    {.name = "NoOutputFormat",
     .line = "pelrec convert pattern40.bin",
     .status = 64,
     .err = "pelrec: cannot tell the output format: give --to, or -o with a .bin, .hex or .mot "
            "name\n"},
    {.name = "NoFormatForStandardOutput",
     .line = "pelrec convert pattern40.bin -o -",
     .status = 64,
     .err = "pelrec: cannot tell the output format: give --to, or -o with a .bin, .hex or .mot "
            "name\n"},
    {.name = "SameFormat",
     .line = "pelrec convert pattern40.hex -o out.ihx",
     .status = 64,
     .err = "pelrec: pattern40.hex: is hex already\n"},
    {.name = "OutputWithSeveralInputs",
     .line = "pelrec convert pattern40.hex pattern40.mot -o out.bin",
     .status = 64,
     .err = "pelrec: -o takes one INPUT; without it each INPUT gets its own output\n"},
    {.name = "InvalidRom",
     .line = "pelrec convert pattern40.hex --rom 2M -o out.bin",
     .status = 64,
     .err = "pelrec: --rom: ROM size 2M is not one of 16k 32k 64k 128k 256k 512k 1024k\n"
            "Run pelrec --help for usage.\n"},
    {.name = "InvalidBase",
     .line = "pelrec convert flash.mot --base 0x -o out.bin",
     .status = 64,
     .err = "pelrec: --base: base 0x is not an address\nRun pelrec --help for usage.\n"},
    {.name = "InvalidFormat",
     .line = "pelrec convert --to elf pattern40.hex",
     .status = 64,
     .err = "pelrec: --to: elf not in {bin,hex,mot}\nRun pelrec --help for usage.\n"},
    {.name = "UnknownCommand",
     .line = "pelrec frobnicate",
     .status = 64,
     .err = "pelrec: frobnicate: unknown command; the commands are convert, info and check\n"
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
    {.name = "BaseWithTwoPrefixes",
     .line = "pelrec convert flash.mot --base 0x0x08000000 -o out.bin",
     .status = 64,
     .err = "pelrec: --base: base 0x0x08000000 is not an address\n"
            "Run pelrec --help for usage.\n"},
    {.name = "StandardInputTwice",
     .line = "pelrec convert --to hex - -",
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
     .err = "pelrec: a command is required: convert, info or check\n"
            "Run pelrec --help for usage.\n"},
    // Help and version on standard output.
    {.name = "Help", .line = "pelrec --help", .out = "pelrec converts ROM images"},
    {.name = "ConvertHelp", .line = "pelrec convert --help", .out = "Convert each INPUT"},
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
