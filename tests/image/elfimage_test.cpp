// SPDX-License-Identifier: MIT
// ELF files built by the host's toolchain and by the ARM one, read into images:
// the image is the memory objcopy -O ihex and -O srec write of the same file,
// as srec_cat reads it back, and its start address theirs.
#include "elfsources.h"
#include "image/elfimage.h"
#include "peerrun.h"
#include "rows.h"
#include "streams.h"

#include <gtest/gtest.h>

#include <string>

namespace pelrec {
namespace {

using testing::operator<<;
using testing::kArmScript;
using testing::kArmSource;
using testing::kHostSource;
using testing::quoted;
using testing::TempDir;
using testing::writeFile;

struct ElfCase {
    const char* name;
    const char* source;
    const char* build; // {s} the source, {o} the object, {e} the ELF, {l} the script
    bool armScript;
};

const ElfCase kElfCases[] = {
    {"ArmLittleEndian", kArmSource,
     "arm-none-eabi-as -mcpu=cortex-m3 {s} -o {o} && arm-none-eabi-ld -T {l} {o} -o {e}", true},
    {"ArmBigEndian", kArmSource,
     "arm-none-eabi-as -EB -mcpu=cortex-m3 {s} -o {o} && arm-none-eabi-ld -EB -T {l} {o} -o {e}",
     true},
    {"Host64", kHostSource, "as --64 {s} -o {o} && ld -m elf_x86_64 {o} -o {e}", false},
    {"Host32", kHostSource, "as --32 {s} -o {o} && ld -m elf_i386 {o} -o {e}", false},
};

std::string filledIn(std::string command, const TempDir& dir) {
    for (const auto& [hole, name] : {std::pair{"{s}", "a.s"}, std::pair{"{o}", "a.o"},
                                     std::pair{"{e}", "a.elf"}, std::pair{"{l}", "a.ld"}})
        for (std::size_t at; (at = command.find(hole)) != std::string::npos;)
            command.replace(at, 3, quoted(dir / name));
    return command;
}

Result readElf(const std::string& path, Image& image, Diagnostics* diagnostics = nullptr,
               const SectionChoice& sections = {}) {
    Result result = kFileError;
    testing::readFrom(testing::readFile(path), InputMode::Binary, [&](InFile& in) {
        result = buildFromElf(image, in, {0, 0, {}, diagnostics}, sections);
    });
    return result;
}

class ElfCases : public ::testing::TestWithParam<ElfCase> {};

TEST_P(ElfCases, ReadAsObjcopyWritesThem) {
    TempDir dir;
    writeFile(dir / "a.s", GetParam().source);
    writeFile(dir / "a.ld", kArmScript);
    testing::runPeer(dir, filledIn(GetParam().build, dir));
    const std::string elf = dir / "a.elf";
    const std::string head = testing::readFile(elf).substr(0, 4);
    EXPECT_TRUE(looksLikeElf(head.data(), head.size()));

    Image image;
    ASSERT_EQ(readElf(elf, image), kOk);
    const std::string ours = testing::canonicalImage(dir, image);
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
        EXPECT_EQ(testing::startSeen(dir, theirs, format), image.start());
    }
    if (GetParam().armScript) {
        EXPECT_EQ(image.start(), 0x08000009u); // _start + 1 after the two vectors
        EXPECT_EQ(image.ranges().size(), 1u);  // .data right behind .text in flash
        EXPECT_EQ(image.ranges()[0].first, 0x08000000u);
    }
}

INSTANTIATE_TEST_SUITE_P(Toolchains, ElfCases, ::testing::ValuesIn(kElfCases), testing::rowName);

class Said : public Diagnostics {
  public:
    void report(const Diagnostic& d) override { text += d.what + "\n"; }
    std::string text;
};

TEST(Elf, NothingToLoadIsAnError) {
    TempDir dir;
    writeFile(dir / "a.s", "  .bss\n  .space 16\n  .globl _start\n_start:\n");
    testing::runPeer(dir, filledIn("as --64 {s} -o {o} && ld {o} -o {e}", dir));
    Image image;
    Said said;
    EXPECT_EQ(readElf(dir / "a.elf", image, &said), kFileError);
    EXPECT_EQ(said.text, "an ELF file with nothing to load\n");
}

TEST(Elf, WhatLibelfCannotReadIsAnError) {
    TempDir dir;
    for (const std::string& bytes : {std::string(":00000001FF\n"), std::string("\x7F"
                                                                               "ELF\x01\x01",
                                                                               6)}) {
        writeFile(dir / "x", bytes);
        Image image;
        Said said;
        EXPECT_EQ(readElf(dir / "x", image, &said), kFileError);
        EXPECT_FALSE(said.text.empty());
    }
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
    testing::runPeer(dir, filledIn(kElfCases[0].build, dir));
    const std::string elf = dir / "a.elf";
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
    EXPECT_EQ(readElf(dir / "a.elf", image, &said, {{".eeprom"}, {}}), kFileError);
    EXPECT_EQ(said.text, "an ELF file with nothing to load in the sections chosen\n");
}

} // namespace
} // namespace pelrec
