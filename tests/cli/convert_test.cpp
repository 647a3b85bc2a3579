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
    int status;
    // Files the line must leave, each equal to a fixture file or holding a text.
    std::vector<std::pair<const char*, const char*>> sameAs;
    std::vector<std::pair<const char*, const char*>> holding;
    const char* message;  // in standard error; nullptr: standard error stays empty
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
    if (c.message == nullptr)
        EXPECT_EQ(run.err, "");
    else
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out.substr(0, std::string(c.out).size()), c.out);
    if (c.status != 0) {
        EXPECT_EQ(run.out, "") << "a failure writes nothing on standard output";
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), before)
            << "a failure leaves no file behind";
    }
    for (const auto& [file, fixture] : c.sameAs)
        EXPECT_TRUE(slurp(dir / file) == slurp(dir / fixture)) << file << " is not " << fixture;
    for (const auto& [file, text] : c.holding) EXPECT_EQ(slurp(dir / file), text) << file;
}

const Case kCases[] = {
    // Each format pair, the format told by the names' extensions.
    {"BinaryToHex",
     "pelrec convert pattern40.bin -o out.hex",
     0,
     {{"out.hex", "pattern40.hex"}},
     {},
     nullptr},
    {"HexToMotorola",
     "pelrec convert pattern40.hex -o out.mot",
     0,
     {{"out.mot", "pattern40.mot"}},
     {},
     nullptr},
    {"MotorolaToHex",
     "pelrec convert pattern40.mot -o out.hex",
     0,
     {{"out.hex", "pattern40.hex"}},
     {},
     nullptr},
    {"HexToBinary",
     "pelrec convert pattern40.hex -o out.bin --rom 16k",
     0,
     {{"out.bin", "expected-16k.bin"}},
     {},
     nullptr},
    {"BinaryToMotorola",
     "pelrec convert pattern40.bin -o out.s19",
     0,
     {{"out.s19", "pattern40.mot"}},
     {},
     nullptr},
    {"MotorolaToBinary",
     "pelrec convert pattern40.mot -o out.img --rom 16k",
     0,
     {{"out.img", "expected-16k.bin"}},
     {},
     nullptr},
    // A binary output's ROM by default holds the data and no more.
    {"SmallestRomByDefault",
     "pelrec convert pattern40.hex --to bin -o out",
     0,
     {{"out", "expected-16k.bin"}},
     {},
     nullptr},
    {"RomWithCapitalK",
     "pelrec convert pattern40.hex -o out.bin --rom 16K",
     0,
     {{"out.bin", "expected-16k.bin"}},
     {},
     nullptr},
    {"RomOneMebibyte",
     "pelrec convert pattern40.mot -o out.bin --rom 1M",
     0,
     {{"out.bin", "expected-1024k.bin"}},
     {},
     nullptr},
    // Format inference.
    {"ExtensionsInAnyCase",
     "cp pattern40.hex P.IHX && pelrec convert P.IHX -o OUT.SREC",
     0,
     {{"OUT.SREC", "pattern40.mot"}},
     {},
     nullptr},
    {"IntelByContent",
     "cp pattern40.hex noname && pelrec convert noname --to mot -o out",
     0,
     {{"out", "pattern40.mot"}},
     {},
     nullptr},
    {"MotorolaByContent",
     "cp pattern40.mot data.txt && pelrec convert data.txt -o out.hex",
     0,
     {{"out.hex", "pattern40.hex"}},
     {},
     nullptr},
    {"BinaryByContent",
     "cp pattern40.bin blob && pelrec convert blob -o out.hex",
     0,
     {{"out.hex", "pattern40.hex"}},
     {},
     nullptr},
    {"FromOverridesExtension",
     "cp pattern40.hex x.bin && pelrec convert --from hex x.bin -o out.mot",
     0,
     {{"out.mot", "pattern40.mot"}},
     {},
     nullptr},
    // Standard input and output, through pipes.
    {"PipeIn",
     "cat pattern40.hex | pelrec convert --from hex --to mot -o - - >out",
     0,
     {{"out", "pattern40.mot"}},
     {},
     nullptr},
    {"PipeOut",
     "pelrec convert pattern40.bin --to hex -o - | cat >out",
     0,
     {{"out", "pattern40.hex"}},
     {},
     nullptr},
    {"PipeBothWays",
     "cat pattern40.mot | pelrec convert --from mot --to bin --rom 16k - | cat >out",
     0,
     {{"out", "expected-16k.bin"}},
     {},
     nullptr},
    {"ClosedPipe",
     "head -c 1048576 /dev/zero >z.bin && { pelrec convert z.bin --to hex -o - 2>err; echo $? "
     ">status; } | true",
     0,
     {},
     {{"status", "1\n"}, {"err", "pelrec: standard output: Broken pipe\n"}},
     nullptr},
    // A kernel file says it is empty and still has bytes to read.
    {"KernelFile",
     "cat /proc/version >v.bin && pelrec convert --from bin /proc/version --to hex -o out.hex && "
     "pelrec convert v.bin -o v.hex",
     0,
     {{"out.hex", "v.hex"}},
     {},
     nullptr},
    // Several inputs, each beside itself.
    {"SeveralInputs",
     "cp pattern40.hex a.hex && cp pattern40.hex b.ihx && pelrec convert --to mot a.hex b.ihx",
     0,
     {{"a.mot", "pattern40.mot"}, {"b.mot", "pattern40.mot"}},
     {},
     nullptr},
    // Flash images convert once their base is taken off.
    {"BaseOfFlashImage",
     "pelrec convert flash.mot --base 0x08000000 -o out.bin",
     0,
     {{"out.bin", "expected-16k.bin"}},
     {},
     nullptr},
    {"BaseOfLinearAddress",
     "pelrec convert flash.hex --base 0x08000000 -o out.mot",
     0,
     {{"out.mot", "pattern40.mot"}},
     {},
     nullptr},
    {"BaseInDecimal",
     "pelrec convert flash.mot --base 134217728 -o out.hex",
     0,
     {{"out.hex", "pattern40.hex"}},
     {},
     nullptr},
    {"RecordBelowBase",
     "pelrec convert flash.mot --base 0x08000010 -o out.bin",
     5,
     {},
     {},
     "pelrec: flash.mot:1: record at 0x8000000 lies below the base 0x8000010\n"},
    // Far below a base near the top of the 32 bits, not wrapped back into range.
    {"RecordFarBelowBase",
     "pelrec convert pattern40.mot --base 0xFFF80000 -o out.hex",
     5,
     {},
     {},
     "pelrec: pattern40.mot:1: record at 0x0 lies below the base 0xFFF80000\n"},
    {"FlashWithoutBase",
     "pelrec convert flash.mot -o out.hex",
     5,
     {},
     {},
     "pelrec: flash.mot:1: record at 0x8000000 lies past the 1 MiB address range\n"},
    // --strict refuses damage that the lenient reading takes.
    {"StrictListsDamage",
     "pelrec convert --strict damaged.hex -o out.mot",
     3,
     {},
     {},
     "pelrec: damaged.hex:2: checksum 0x51, should be 0x50\n"
     "pelrec: damaged.hex:3: not a record\n"
     "pelrec: damaged.hex:4: short record\n"},
    {"LenientTakesDamage", "pelrec convert damaged.hex -o out.mot", 0, {}, {}, nullptr},
    {"StrictOnSoundFile",
     "pelrec convert --strict pattern40.hex -o out.mot",
     0,
     {{"out.mot", "pattern40.mot"}},
     {},
     nullptr},
    // Each failure with its status and its words.
    {"MissingInput",
     "pelrec convert nothing.bin -o out.hex",
     1,
     {},
     {},
     "pelrec: nothing.bin: No such file or directory\n"},
    {"MissingOutputDirectory",
     "pelrec convert pattern40.bin -o no/out.hex",
     1,
     {},
     {},
     "pelrec: no/out.hex: No such file or directory\n"},
    {"OutputIsInput",
     "pelrec convert --to mot pattern40.hex -o pattern40.hex",
     1,
     {{"pattern40.hex", "pattern40.hex"}},
     {},
     "pelrec: pattern40.hex: is the input"},
    {"BinaryTooLarge",
     "pelrec convert big.bin --rom 16k -o out.hex",
     2,
     {},
     {},
     "pelrec: big.bin: 16385 bytes do not fit the 16 KiB ROM\n"},
    {"RecordPastRom",
     "pelrec convert two-ranges.hex --rom 64k -o out.bin",
     5,
     {},
     {},
     "pelrec: two-ranges.hex:3: record at 0x1A000 lies past the 64 KiB ROM\n"},
    // The second step's record is one of the intermediate file, which has no lines to show.
    {"RecordPastRomOfSRecords",
     "pelrec convert flash.mot --base 0x07FF0000 --rom 64k -o out.bin",
     5,
     {},
     {},
     "pelrec: flash.mot: record at 0x10020 lies past the 64 KiB ROM\n"},
    {"NoOutputFormat", "pelrec convert pattern40.bin", 64, {}, {}, "cannot tell the output format"},
    {"NoFormatForStandardOutput",
     "pelrec convert pattern40.bin -o -",
     64,
     {},
     {},
     "cannot tell the output format"},
    {"SameFormat",
     "pelrec convert pattern40.hex -o out.ihx",
     64,
     {},
     {},
     "pelrec: pattern40.hex: is hex already\n"},
    {"OutputWithSeveralInputs",
     "pelrec convert pattern40.hex pattern40.mot -o out.bin",
     64,
     {},
     {},
     "-o takes one INPUT"},
    {"InvalidRom",
     "pelrec convert pattern40.hex --rom 2M -o out.bin",
     64,
     {},
     {},
     "ROM size 2M is not one of 16k 32k 64k 128k 256k 512k 1024k"},
    {"InvalidBase",
     "pelrec convert flash.mot --base 0x -o out.bin",
     64,
     {},
     {},
     "base 0x is not an address"},
    {"InvalidFormat", "pelrec convert --to elf pattern40.hex", 64, {}, {}, "--to"},
    {"UnknownCommand", "pelrec frobnicate", 64, {}, {}, "pelrec: "},
    {"NoInput", "pelrec convert --to hex", 64, {}, {}, "INPUT"},
    // Help and version on standard output.
    {"Help", "pelrec --help", 0, {}, {}, nullptr, "pelrec converts ROM images"},
    {"ConvertHelp", "pelrec convert --help", 0, {}, {}, nullptr, "Convert each INPUT"},
    {"Version", "pelrec --version", 0, {}, {}, nullptr, "pelrec " PELGRIN_TEST_VERSION "\n"},
};

INSTANTIATE_TEST_SUITE_P(Lines, Convert, ::testing::ValuesIn(kCases), rowName);

// A failed conversion leaves the old output as it was; a good one replaces it
// and keeps its mode.
TEST(ConvertOutput, IsReplacedOnlyOnSuccess) {
    const TempDir dir;
    writeFixtures(dir);
    spill(dir / "out.bin", "old");
    ASSERT_EQ(::chmod((dir / "out.bin").c_str(), 0640), 0);

    const Ran failed = sh(dir, "pelrec convert two-ranges.hex --rom 64k -o out.bin");
    EXPECT_EQ(failed.status, 5);
    EXPECT_EQ(slurp(dir / "out.bin"), "old");
    const Ran good = sh(dir, "pelrec convert pattern40.hex --rom 16k -o out.bin");
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_TRUE(slurp(dir / "out.bin") == slurp(dir / "expected-16k.bin"));
    struct stat info {};
    ASSERT_EQ(::stat((dir / "out.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // Nothing but the fixtures and the output.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

} // namespace
} // namespace pelrec::testing
