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

Result readElf(const std::string& path, Image& image, Diagnostics* diagnostics = nullptr) {
    Result result = kFileError;
    testing::readFrom(testing::readFile(path), InputMode::Binary, [&](InFile& in) {
        result = buildFromElf(image, in, {0, 0, {}, diagnostics});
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

} // namespace
} // namespace pelrec
