// SPDX-License-Identifier: MIT
// ELF files built by the host's toolchain and by the ARM one, read into images:
// the image is the memory objcopy -O ihex and -O srec write of the same file,
// as srec_cat reads it back, and its start address theirs.
#include "elfsources.h"
#include "handelf.h"
#include "image/elfimage.h"
#include "peerrun.h"
#include "rows.h"
#include "streams.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace pelrec {
namespace {

using testing::operator<<;
using testing::kArmScript;
using testing::kArmSource;
using testing::kHostSource;
using testing::quoted;
using testing::TempDir;
using testing::writeFile;

// One toolchain build of a test program; armScript marks rows linked with kArmScript, whose fixed
// flash layout gets extra checks.
struct ElfCase {
    const char* name;
    const char* source;
    const char* build; // {s} the source, {o} the object, {e} the ELF, {l} the script
    bool armScript;
};

// The ARM rows differ only in -EB, which both assembles and links big-endian; the host rows build
// 64- and 32-bit x86 with ld's default layout, so their commands have no {l}.
const ElfCase kElfCases[] = {
    {"ArmLittleEndian", kArmSource,
     "arm-none-eabi-as -mcpu=cortex-m3 {s} -o {o} && arm-none-eabi-ld -T {l} {o} -o {e}", true},
    {"ArmBigEndian", kArmSource,
     "arm-none-eabi-as -EB -mcpu=cortex-m3 {s} -o {o} && arm-none-eabi-ld -EB -T {l} {o} -o {e}",
     true},
    {"Host64", kHostSource, "as --64 {s} -o {o} && ld -m elf_x86_64 {o} -o {e}", false},
    {"Host32", kHostSource, "as --32 {s} -o {o} && ld -m elf_i386 {o} -o {e}", false},
};

// Each hole is three characters long, which is what replace removes; find starts over from the
// beginning after every fill, so a hole that occurs several times is filled each time.
std::string filledIn(std::string command, const TempDir& dir) {
    for (const auto& [hole, name] : {std::pair{"{s}", "a.s"}, std::pair{"{o}", "a.o"},
                                     std::pair{"{e}", "a.elf"}, std::pair{"{l}", "a.ld"}})
        for (std::size_t at; (at = command.find(hole)) != std::string::npos;)
            command.replace(at, 3, quoted(dir / name));
    return command;
}

Result readElf(const std::string& path, Image& image, Diagnostics* diagnostics = nullptr,
               const SectionChoice& sections = {}) {
    // Starts as kFileError, so the read counts as failed unless the callback runs and buildFromElf
    // sets it.
    Result result = kFileError;
    testing::readFrom(testing::readFile(path), InputMode::Binary, [&](InFile& in) {
        // Only diagnostics and the section choice are set; the other options stay zero and empty.
        result = buildFromElf(image, in, {0, 0, {}, diagnostics}, sections);
    });
    return result;
}

class ElfCases : public ::testing::TestWithParam<ElfCase> {};

TEST_P(ElfCases, ReadAsObjcopyWritesThem) {
    TempDir dir;
    writeFile(dir / "a.s", GetParam().source);
    writeFile(dir / "a.ld", kArmScript);
    // The same kArmScript is written for every row, but only the ARM commands name it.
    testing::runPeer(dir, filledIn(GetParam().build, dir));
    const std::string elf = dir / "a.elf";
    // The file's first four bytes, the ELF magic, are what looksLikeElf is given.
    const std::string head = testing::readFile(elf).substr(0, 4);
    EXPECT_TRUE(looksLikeElf(head.data(), head.size()));

    Image image;
    ASSERT_EQ(readElf(elf, image), kOk);
    const std::string ours = testing::canonicalImage(dir, image);
    // objcopy's Intel HEX and its S-records of the same ELF must both match our image, each read
    // back by srec_cat with the matching input option, so the comparison does not rest on one
    // output format.
    for (const auto& [objcopy, format] :
         {std::pair{"ihex", "-intel"}, std::pair{"srec", "-motorola"}}) {
        SCOPED_TRACE(objcopy);
        const std::string theirs = dir / "objcopied";
        testing::runPeer(dir, std::string("objcopy -O ") + objcopy + " " + quoted(elf) + " " +
                                  quoted(theirs));
        EXPECT_EQ(
            testing::runPeer(dir, "srec_cat " + quoted(theirs) + " " + format + testing::kCanonical)
                .out,
            ours);
        // The start address objcopy writes into its file must equal the image's own.
        EXPECT_EQ(testing::startSeen(dir, theirs, format), image.start());
    }
    // Only the ARM linker script fixes addresses, so only those rows can be held to exact values.
    if (GetParam().armScript) {
        EXPECT_EQ(image.start(), 0x08000009u); // _start + 1 after the two vectors
        EXPECT_EQ(image.ranges().size(), 1u);  // .data right behind .text in flash
        EXPECT_EQ(image.ranges()[0].first, 0x08000000u);
    }
}

INSTANTIATE_TEST_SUITE_P(Toolchains, ElfCases, ::testing::ValuesIn(kElfCases), testing::rowName);

// Collects each diagnostic's text on its own line, so that a test can compare the whole run of
// messages; an extra or missing message fails it.
class Said : public Diagnostics {
  public:
    void report(const Diagnostic& d) override { text += d.what + "\n"; }
    std::string text;
};

TEST(Elf, NothingToLoadIsAnError) {
    TempDir dir;
    // Only .bss, which takes no bytes in the file, so the linked program has nothing to load.
    writeFile(dir / "a.s", "  .bss\n  .space 16\n  .globl _start\n_start:\n");
    testing::runPeer(dir, filledIn("as --64 {s} -o {o} && ld {o} -o {e}", dir));
    Image image;
    Said said;
    EXPECT_EQ(readElf(dir / "a.elf", image, &said), kFileError);
    EXPECT_EQ(said.text, "an ELF file with nothing to load\n");
}

// What the toolchain makes that is no program: an object file, and one whose
// section header table the file's end cuts off.
TEST(Elf, AnObjectFileOrACutTableIsRefusedAsSuch) {
    TempDir dir;
    writeFile(dir / "a.s", kArmSource);
    // Assembled but not linked, so a.o is an object file.
    testing::runPeer(dir, filledIn("arm-none-eabi-as -mcpu=cortex-m3 {s} -o {o}", dir));
    Image image;
    Said said;
    EXPECT_EQ(readElf(dir / "a.o", image, &said), kFileError);
    EXPECT_EQ(said.text, "is not linked (an object file); link it first\n");

    writeFile(dir / "a.ld", kArmScript);
    // Links the same a.o, so the cut file below is a real program with only its end missing.
    testing::runPeer(dir, filledIn("arm-none-eabi-ld -T {l} {o} -o {e}", dir));
    const std::string linked = testing::readFile(dir / "a.elf");
    // Ten bytes off the end; the expected message shows that the cut falls in the section header
    // table.
    writeFile(dir / "cut.elf", linked.substr(0, linked.size() - 10));
    // said is reused, so the first check's message is cleared first.
    said.text.clear();
    EXPECT_EQ(readElf(dir / "cut.elf", image, &said), kFileError);
    EXPECT_EQ(said.text, "its section header table is cut short or damaged\n");
}

// One hand-built ELF and what reading it must give: the result, the exact messages, and for kOk
// each loaded range as its first address and size.
struct HandCase {
    const char* name;
    testing::HandElf elf;
    Result result;
    std::string said = "";
    std::vector<std::pair<std::uint32_t, std::size_t>> ranges = {}; // first, size
};

// Limits: 0xFFFFFF00 + 0x100 = 0x100000000 ends right at the 32-bit top and is kept as one
// 0x100-byte range, while the first rows run past it and are refused. When a segment moves a
// section, the message reports the address the segment gave it (0xFFFFFFFFFFFFFFC0), not the
// section's own 0x1200.
const HandCase kHandCases[] = {
    // The end of these bytes passes 64 bits: they lie past 0xFFFFFFFF, as
    // objcopy says, not wrapped to 0 and dropped.
    {.name = "SectionWrapsPast64Bits",
     .elf = {.sections = {{0xFFFFFFFFFFFFFF00, std::string(0x100, 'w'), ".wrap"}}},
     .result = kAddressError,
     .said = "section 1 (.wrap) at 0xFFFFFFFFFFFFFF00 runs past 0xFFFFFFFF\n"},
    {.name = "SectionFarPastTheTop",
     .elf = {.sections = {{0xFFFFFFFF80000000, std::string(0x100, 'f'), ".far"}}},
     .result = kAddressError,
     .said = "section 1 (.far) at 0xFFFFFFFF80000000 runs past 0xFFFFFFFF\n"},
    {.name = "SegmentMovesASectionPast64Bits",
     .elf = {.sections = {{0x1000, "a", ".a"}, {0x1200, "b", ".b"}},
             .segments = {{0, 1, 0x2000}, {1, 1, 0xFFFFFFFFFFFFFFC0, 0x80}}},
     .result = kAddressError,
     .said = "section 2 (.b) at 0xFFFFFFFFFFFFFFC0 runs past 0xFFFFFFFF\n"},
    {.name = "SectionUpToTheTop",
     .elf = {.sections = {{0xFFFFFF00, std::string(0x100, 't'), ".top"}}},
     .result = kOk,
     .ranges = {{0xFFFFFF00, 0x100}}},
    // Sections at 0 without program headers: nothing placed them.
    {.name = "SectionsAtZeroWithoutSegments",
     .elf = {.sections = {{0, "a", ".a"}, {0, "b", ".b"}}},
     .result = kFileError,
     .said = "is not linked (an object file); link it first\n"},
    {.name = "ObjectFileType",
     .elf = {.sections = {{0x1000, "a", ".a"}}, .segments = {{0, 1, 0x1000}}, .type = ET_REL},
     .result = kFileError,
     .said = "is not linked (an object file); link it first\n"},
    // Each section in its own segment, the segments in the file in another
    // order than in their table: each is found by its offset.
    {.name = "SegmentsFoundByOffset",
     .elf = {.sections = {{0x100, "a", ".a"}, {0x200, "b", ".b"}, {0x300, "c", ".c"}},
             .segments = {{2, 1, 0x8300}, {0, 1, 0x8100}, {1, 1, 0x8200}}},
     .result = kOk,
     .ranges = {{0x8100, 1}, {0x8200, 1}, {0x8300, 1}}},
};

class HandCases : public ::testing::TestWithParam<HandCase> {};

TEST_P(HandCases, Read) {
    const HandCase& c = GetParam();
    TempDir dir;
    writeFile(dir / "h.elf", testing::handMadeElf(c.elf));
    Image image;
    Said said;
    EXPECT_EQ(readElf(dir / "h.elf", image, &said), c.result);
    EXPECT_EQ(said.text, c.said);
    std::vector<std::pair<std::uint32_t, std::size_t>> ranges;
    // Ranges are gathered only after a successful read, so a refused row's expected ranges stay
    // empty.
    if (c.result == kOk)
        for (const Range& r : image.ranges()) ranges.emplace_back(r.first, r.size());
    EXPECT_EQ(ranges, c.ranges);
}

INSTANTIATE_TEST_SUITE_P(ByHand, HandCases, ::testing::ValuesIn(kHandCases), testing::rowName);

TEST(Elf, WhatLibelfCannotReadIsAnError) {
    TempDir dir;
    // The literal is split because \x7F would otherwise take the following E and F as more hex
    // digits. The two inputs are Intel HEX text and six bytes that start like an ELF file but end
    // long before a whole header; any message will do.
    for (const std::string& bytes : {std::string(":00000001FF\n"), std::string("\x7F"
                                                                               "ELF\x01\x01",
                                                                               6)}) {
        writeFile(dir / "x", bytes);
        Image image;
        Said said;
        EXPECT_EQ(readElf(dir / "x", image, &said), kFileError);
        EXPECT_FALSE(said.text.empty());
    }
    // Three bytes, even the first three of the magic, are too few for looksLikeElf.
    EXPECT_FALSE(looksLikeElf(":00", 3));
    EXPECT_FALSE(looksLikeElf("\x7F"
                              "EL",
                              3));
}

struct ChoiceCase {
    const char* name;
    SectionChoice choice;
    const char* section;
    bool chosen;
};

// The first list keeps only the sections it names, the second removes those it matches; patterns
// take * and [ ] classes. A "!" pattern in the removal list spares what it matches, and alone it
// removes nothing. A section both kept and removed is left out.
const ChoiceCase kChoiceCases[] = {
    {"EverythingByDefault", {}, ".text", true},
    {"OnlyByName", {{".text"}, {}}, ".text", true},
    {"OnlyLeavesTheRest", {{".text"}, {}}, ".data", false},
    {"OnlyByWildcard", {{".fla*"}, {}}, ".flash_code", true},
    {"RemoveByName", {{}, {".eeprom"}}, ".eeprom", false},
    {"RemoveByClass", {{}, {".[ef]*"}}, ".fuse", false},
    {"RemoveLeavesTheRest", {{}, {".eeprom", ".fuse"}}, ".text", true},
    {"ANegationKeeps", {{}, {".*", "!.text"}}, ".text", true},
    {"ANegationAlone", {{}, {"!.text"}}, ".data", true},
    {"OnlyAndRemove", {{".text*"}, {".text.unused"}}, ".text.unused", false},
};

class ChoiceCases : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceCases, AsObjcopyPatternsTakeThem) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(sectionChosen(c.choice, c.section), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(Patterns, ChoiceCases, ::testing::ValuesIn(kChoiceCases),
                         testing::rowName);

// The ARM program with sections chosen, or with every physical address
// zeroed (as some linkers leave them), held to objcopy's Intel HEX of it.
struct PeerChoiceCase {
    const char* name;
    SectionChoice choice;
    const char* objcopy; // its options
    const char* patch;   // a shell line run on a.elf first
};

// Zeroes p_paddr (at 12 in each 32-byte program header of a little-endian ELF32).
constexpr char kZeroPhysical[] =
    "python3 -c \"import struct, sys; p = sys.argv[1]; e = bytearray(open(p, 'rb').read()); "
    "o, = struct.unpack_from('<I', e, 28); n, = struct.unpack_from('<H', e, 44); "
    "[struct.pack_into('<I', e, o + 32 * i + 12, 0) for i in range(n)]; open(p, 'wb').write(e)\"";

// Each of our section choices is paired with the objcopy options that should choose the same
// sections; the last row instead patches the ELF and chooses nothing.
const PeerChoiceCase kPeerChoiceCases[] = {
    {"OnlyText", {{".text"}, {}}, "-j .text", ""},
    {"RemoveData", {{}, {".data"}}, "-R .data", ""},
    {"RemoveByWildcard", {{}, {".d*", ".v*"}}, "-R '.d*' -R '.v*'", ""},
    {"EveryPhysicalAddressZero", {}, "", kZeroPhysical},
};

class PeerChoiceCases : public ::testing::TestWithParam<PeerChoiceCase> {};

TEST_P(PeerChoiceCases, AsObjcopyWritesThem) {
    const PeerChoiceCase& c = GetParam();
    TempDir dir;
    writeFile(dir / "a.s", kArmSource);
    writeFile(dir / "a.ld", kArmScript);
    // kElfCases[0] is the little-endian ARM build, which kZeroPhysical's '<' formats and ELF32
    // offsets need.
    testing::runPeer(dir, filledIn(kElfCases[0].build, dir));
    const std::string elf = dir / "a.elf";
    // The patch runs only when the row has one, with the ELF's path appended as its argv[1].
    if (*c.patch != '\0') testing::runPeer(dir, std::string(c.patch) + " " + quoted(elf));
    Image image;
    ASSERT_EQ(readElf(elf, image, nullptr, c.choice), kOk);
    const std::string theirs = dir / "objcopied.hex";
    testing::runPeer(dir, std::string("objcopy -O ihex ") + c.objcopy + " " + quoted(elf) + " " +
                              quoted(theirs));
    EXPECT_EQ(
        testing::runPeer(dir, "srec_cat " + quoted(theirs) + " -intel" + testing::kCanonical).out,
        testing::canonicalImage(dir, image));
}

INSTANTIATE_TEST_SUITE_P(Arm, PeerChoiceCases, ::testing::ValuesIn(kPeerChoiceCases),
                         testing::rowName);

TEST(Elf, NothingLeftByTheChoiceIsAnError) {
    TempDir dir;
    writeFile(dir / "a.s", kArmSource);
    writeFile(dir / "a.ld", kArmScript);
    testing::runPeer(dir, filledIn(kElfCases[0].build, dir));
    Image image;
    Said said;
    // The ARM program has no section that matches .eeprom, so this choice leaves nothing to load.
    EXPECT_EQ(readElf(dir / "a.elf", image, &said, {{".eeprom"}, {}}), kFileError);
    EXPECT_EQ(said.text, "an ELF file with nothing to load in the sections chosen\n");
}

} // namespace
} // namespace pelrec
