// SPDX-License-Identifier: MIT
// The memory formats of boot loaders and FPGA tools, written and read back:
// TI-TXT, Verilog memories, MIF, COE and C arrays. Whole outputs are compared
// where the format fixes them.
#include "image/carray.h"
#include "image/dump.h"
#include "image/fpgamemory.h"
#include "image/titxt.h"
#include "image/vmem.h"
#include "rows.h"
#include "streams.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pelrec {
namespace {

// One piece of an image: the bytes placed from address onward.
struct Bytes {
    std::uint32_t address;
    std::vector<unsigned char> data;
};

// Bytes count up from from, which is 1 by default, so no test byte is 0 unless asked; each is cast
// to unsigned char and wraps past 0xFF.
Bytes counting(std::uint32_t address, std::size_t n, unsigned char from = 1) {
    Bytes b{address, std::vector<unsigned char>(n)};
    for (std::size_t i = 0; i < n; ++i) b.data[i] = static_cast<unsigned char>(from + i);
    return b;
}

// Puts the pieces in order and fails the calling test if any put is refused.
Image imageOf(const std::vector<Bytes>& pieces) {
    Image image;
    for (const Bytes& b : pieces)
        EXPECT_TRUE(image.put(b.address, b.data.data(), b.data.size(), {}));
    return image;
}

// What a reader tells, as "LINE: words", and the image it builds.
class Told : public Diagnostics {
  public:
    // Keeps each diagnostic as its number and text, so a whole run of reports can be checked in
    // one EXPECT_EQ; a report numbered 0 is about the file as a whole, such as a missing end.
    void report(const Diagnostic& d) override {
        told.push_back(std::to_string(d.line) + ": " + d.what);
    }
    // Reports in the order the reader made them.
    std::vector<std::string> told;
};

// Runs a reader over text with its reports routed to told and expects kOk, so the tests below show
// damaged input being reported and skipped while the read still succeeds.
template <class Build> Image readBack(const std::string& text, Told& told, Build build) {
    Image image;
    testing::readFrom(text, InputMode::Binary, [&](InFile& in) {
        BuildOptions options;
        options.diagnostics = &told;
        EXPECT_EQ(build(image, in, options), kOk);
    });
    return image;
}

using Ranges = std::vector<std::pair<std::uint32_t, std::vector<unsigned char>>>;

// Copies each range as its first address and its bytes, so two images compare with ==.
Ranges rangesOf(const Image& image) {
    Ranges out;
    for (const Range& r : image.ranges()) out.push_back({r.first, {r.data, r.data + r.size()}});
    return out;
}

// The 17 bytes from 0x8000 make one full line of 16 and a line holding 0x11; the jump to 0x10000
// opens a new @ADDR, here written with six digits, and q ends the file.
TEST(TiTxt, WritesSixteenBytesALineAndAnAddressAtEveryGap) {
    const Image image = imageOf({counting(0x8000, 17), counting(0x10000, 2, 0xAB)});
    EXPECT_EQ(testing::writtenTo(OutputMode::Binary, [&](OutFile& out) { writeTiTxt(image, out); }),
              "@8000\n"
              "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10\n"
              "11\n"
              "@010000\n"
              "AB AC\n"
              "q\n");
}

// The indented 03 continues the range at 0x8002, an address and bytes can share a line, and hex is
// read in either case. Each bad token is reported on its own with its line, and the 12 after q is
// reported, not stored.
TEST(TiTxt, ReadsWhatItWritesAndTellsDamage) {
    Told told;
    const Image image = readBack(
        "@8000\n01 02\n  03\n@fffe 0a 0B\nzz 4\nq\n12\n", told,
        [](Image& i, InFile& in, const BuildOptions& o) { return buildFromTiTxt(i, in, o); });
    const Ranges expected{{0x8000, {1, 2, 3}}, {0xFFFE, {0x0A, 0x0B}}};
    EXPECT_EQ(rangesOf(image), expected);
    EXPECT_EQ(told.told,
              (std::vector<std::string>{"5: \"zz\" is neither a hex byte, an @ADDR nor q",
                                        "5: \"4\" is neither a hex byte, an @ADDR nor q",
                                        "7: text after the q that ends TI-TXT"}));
}

// A byte before any @ADDR is reported and dropped; the missing q is reported last, numbered 0,
// once the text has run out.
TEST(TiTxt, TellsDataWithoutAddressAndAMissingEnd) {
    Told told;
    const Image image =
        readBack("01\n@10 02", told, [](Image& i, InFile& in, const BuildOptions& o) {
            return buildFromTiTxt(i, in, o);
        });
    const Ranges expected{{0x10, {2}}};
    EXPECT_EQ(rangesOf(image), expected);
    EXPECT_EQ(told.told, (std::vector<std::string>{"1: data before any @ADDR",
                                                   "0: TI-TXT without the q that ends it"}));
}

// The first byte fits at 0xFFFFFFFF but the second would need 0x100000000, so the read fails with
// kAddressError instead of going on as it does after a bad token.
TEST(TiTxt, DataPastTheAddressSpaceIsAnAddressError) {
    Told told;
    testing::readFrom("@FFFFFFFF 01 02\nq\n", InputMode::Binary, [&](InFile& in) {
        Image image;
        BuildOptions options;
        options.diagnostics = &told;
        EXPECT_EQ(buildFromTiTxt(image, in, options), kAddressError);
    });
}

// The head of a file and whether each guesser should claim it.
struct GuessCase {
    std::string name;
    std::string head;
    bool tiTxt;
    bool vmem;
};

// The rows show the TI-TXT guess holding for a file cut mid-byte and for CR LF line ends. The
// Verilog guess holds when comments come before the @ADDR. Neither holds for Intel HEX, text with
// an @ later on, a lone @, nothing at all, or four-digit words under a four-digit address.
const GuessCase kGuessCases[] = {
    {"TiTxt", "@8000\n01 02 03\nq\n", true, false},
    {"TiTxtCutShort", "@8000\n01 02 0", true, false},
    {"TiTxtLowerCase", "@c000\r\n31 40 00 04\r\n", true, false},
    {"VmemOfObjcopy", "@00000000\n0102 0304\n", false, true},
    {"VmemAfterAComment", "// memory\n/* of */ @00000010\n01\n", false, true},
    {"IntelHex", ":020000021000EC\n", false, false},
    {"Text", "hello @8000\n", false, false},
    {"AddressOnly", "@", false, false},
    {"Empty", "", false, false},
    {"WordsNotBytes", "@8000\n0102 0304\n", false, false},
};

class MemoryGuess : public ::testing::TestWithParam<GuessCase> {};

// Both guessers see every head, so each row also checks that the other guesser does not claim it.
TEST_P(MemoryGuess, TellsTiTxtAndVerilogMemories) {
    EXPECT_EQ(looksLikeTiTxt(GetParam().head), GetParam().tiTxt);
    EXPECT_EQ(looksLikeVmem(GetParam().head), GetParam().vmem);
}

INSTANTIATE_TEST_SUITE_P(Rows, MemoryGuess, ::testing::ValuesIn(kGuessCases), testing::rowName);

// A word shape and the Verilog memory text it gives for the image built below.
struct WordCase {
    std::string name;
    WordShape shape;
    std::string vmem;
};

// Bytes 01..05 at 0x10 and 0x21..0x22 at 0x40: the word holding 0x05 is only partly
// there, and a gap of whole words starts a new @ADDR, in words.
const WordCase kWordCases[] = {
    {"Bytes", {1, WordOrder::Big}, "@00000010\n01 02 03 04 05\n@00000040\n21 22\n"},
    {"HalfWordsBigEndian", {2, WordOrder::Big}, "@00000008\n0102 0304 05FF\n@00000020\n2122\n"},
    {"HalfWordsLittleEndian",
     {2, WordOrder::Little},
     "@00000008\n0201 0403 FF05\n@00000020\n2221\n"},
    {"Words", {4, WordOrder::Big}, "@00000004\n01020304 05FFFFFF\n@00000010\n2122FFFF\n"},
    {"DoubleWords",
     {8, WordOrder::Little},
     "@00000002\nFFFFFF0504030201\n@00000008\nFFFFFFFFFFFF2221\n"},
};

class VmemWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(VmemWords, AreWrittenInWordsAndReadBackToTheSameBytes) {
    const WordCase& c = GetParam();
    // With 2-byte words the bytes at 0x10 start at word 8 and those at 0x40 at word 0x20. With
    // 8-byte words, word 2 holds bytes 0x10..0x17; little-endian order writes the last byte first,
    // giving FFFFFF0504030201, with fill in the three bytes not set.
    const Image image = imageOf({counting(0x10, 5), counting(0x40, 2, 0x21)});
    WordFill filled;
    EXPECT_EQ(
        testing::writtenTo(OutputMode::Binary,
                           [&](OutFile& out) { filled = writeVmem(image, out, c.shape, 0xFF); }),
        c.vmem);
    // partial is nonzero exactly when words are wider than a byte, since only then can the word
    // holding 05 be partly set.
    EXPECT_EQ(filled.partial != 0, c.shape.width > 1);
    Told told;
    const Image back = readBack(c.vmem, told, [&](Image& i, InFile& in, const BuildOptions& o) {
        return buildFromVmem(i, in, o, c.shape);
    });
    // The text written must read back without a single report.
    EXPECT_TRUE(told.told.empty());
    // What was read back holds every byte written, and fill only where words were partial.
    for (const Range& r : image.ranges()) {
        for (std::uint32_t a = r.first; a <= r.last; ++a) {
            const auto found =
                std::find_if(back.ranges().begin(), back.ranges().end(),
                             [&](const Range& b) { return b.first <= a && a <= b.last; });
            ASSERT_NE(found, back.ranges().end()) << a;
            EXPECT_EQ(found->data[a - found->first], r.data[a - r.first]) << a;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, VmemWords, ::testing::ValuesIn(kWordCases), testing::rowName);

// With 2-byte words @00000002 is byte 4; 1_2 loses its underscore to give the word 0012, and the
// short 3 is taken as 0003, both big-endian. The bad @ADDR and the five-digit word are reported,
// and comments, one of them over two lines, are skipped.
TEST(Vmem, ReadsVerilogsCommentsShortWordsAndUnderscoresAndTellsTheRest) {
    Told told;
    const Image image =
        readBack("// a memory\n@00000002 /* two\nlines */ 1_2 3\n@0000000g\n12345 zz\n", told,
                 [](Image& i, InFile& in, const BuildOptions& o) {
                     return buildFromVmem(i, in, o, {2, WordOrder::Big});
                 });
    const Ranges expected{{4, {0x00, 0x12, 0x00, 0x03}}};
    EXPECT_EQ(rangesOf(image), expected);
    EXPECT_EQ(told.told, (std::vector<std::string>{"4: \"@0000000g\" is not an @ADDR",
                                                   "5: \"12345\" is not a hex word of 2 bytes",
                                                   "5: \"zz\" is not a hex word of 2 bytes"}));
}

// The depth of 0x28 words is 0x50 bytes over a width of 2, beyond the 0x21 words the data reaches.
// Byte 4 becomes word 2, and each run of fill is written as one [first..last] line.
TEST(Mif, WritesEveryWordOfTheDepthWithGapsAsFill) {
    const Image image = imageOf({counting(0x4, 5), counting(0x40, 2, 0x21)});
    const std::uint64_t depth = memoryDepth(image, 2, 0x50);
    EXPECT_EQ(depth, 0x28u);
    // DEPTH is this 0x28 written in decimal, 40, and WIDTH is the 2-byte word in bits.
    EXPECT_EQ(testing::writtenTo(OutputMode::Binary,
                                 [&](OutFile& out) {
                                     writeMif(image, out, {2, WordOrder::Big}, depth, 0xFF);
                                 }),
              "DEPTH = 40;\n"
              "WIDTH = 16;\n"
              "ADDRESS_RADIX = HEX;\n"
              "DATA_RADIX = HEX;\n"
              "CONTENT BEGIN\n"
              "[0000..0001]: FFFF;\n"
              "0002: 0102 0304 05FF;\n"
              "[0005..001F]: FFFF;\n"
              "0020: 2122;\n"
              "[0021..0027]: FFFF;\n"
              "END;\n");
}

// memoryDepth with width 1 and 0 comes here to 5, the end of the three bytes at 0x2, so two fill
// words come first.
TEST(Coe, WritesEveryWordOfTheDepthAsOneVector) {
    const Image image = imageOf({counting(0x2, 3)});
    EXPECT_EQ(testing::writtenTo(
                  OutputMode::Binary,
                  [&](OutFile& out) {
                      writeCoe(image, out, {1, WordOrder::Big}, memoryDepth(image, 1, 0), 0x00);
                  }),
              "memory_initialization_radix=16;\n"
              "memory_initialization_vector=\n"
              "00, 00, 01, 02, 03;\n");
}

// Each range becomes an array with address and length macros, twelve bytes a line with a trailing
// comma; the macro prefix is the name in capitals, and the start gets its own macro.
TEST(CArray, WritesOneArrayARangeWithItsAddressAndLength) {
    Image image = imageOf({counting(0x08000000, 13), counting(0x08001000, 1, 0xEE)});
    image.setStart(0x08000195);
    EXPECT_EQ(testing::writtenTo(OutputMode::Binary,
                                 [&](OutFile& out) { writeCArray(image, out, "fw"); }),
              "/* 2 ranges of bytes at their addresses */\n"
              "#ifndef FW_H\n"
              "#define FW_H\n"
              "\n"
              "#include <stdint.h>\n"
              "\n"
              "#define FW_RANGES 2u\n"
              "#define FW_START 0x08000195u\n"
              "\n"
              "#define FW_0_ADDRESS 0x08000000u\n"
              "#define FW_0_LENGTH 13u\n"
              "static const uint8_t fw_0[FW_0_LENGTH] = {\n"
              "    0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C,\n"
              "    0x0D,\n"
              "};\n"
              "\n"
              "#define FW_1_ADDRESS 0x08001000u\n"
              "#define FW_1_LENGTH 1u\n"
              "static const uint8_t fw_1[FW_1_LENGTH] = {\n"
              "    0xEE,\n"
              "};\n"
              "\n"
              "#endif\n");
}

struct IdentifierCase {
    std::string name;
    std::string text;
    std::string identifier;
};

// Characters that cannot be in an identifier become underscores, one for each byte, so each
// two-byte non-ASCII sequence gives two. A leading digit, a leading underscore or an empty name
// takes the prefix image_, and a keyword takes a trailing underscore.
const IdentifierCase kIdentifierCases[] = {
    {"Plain", "firmware", "firmware"},
    {"Punctuation", "boot-loader v1.2", "boot_loader_v1_2"},
    {"LeadingDigit", "2nd", "image_2nd"},
    {"LeadingUnderscore", "_x", "image_x"},
    {"Keyword", "int", "int_"},
    {"NotAscii", "\xC3\xA9t\xC3\xA9", "image__t__"},
    {"Empty", "", "image_"},
};

class CIdentifier : public ::testing::TestWithParam<IdentifierCase> {};

TEST_P(CIdentifier, IsMadeValid) {
    EXPECT_EQ(cIdentifier(GetParam().text), GetParam().identifier);
}

INSTANTIATE_TEST_SUITE_P(Rows, CIdentifier, ::testing::ValuesIn(kIdentifierCases),
                         testing::rowName);

// The first line starts at 0x08000000, with blanks for the three bytes before the data and an
// extra space after the eighth byte. The unset bytes from 0x0800001A to 0x08003FFF take one line,
// 0x4000 - 0x1A = 0x3FE6 bytes. The text column shows printable bytes, with a dot for others such
// as 0x7F and 0x00.
TEST(Dump, ShowsSixteenBytesALineAndEachGapAsOneLine) {
    Image image = imageOf({counting(0x08000003, 20, 0x41), counting(0x08000018, 2, 0x7E),
                           counting(0x08004000, 1, 0x00)});
    std::string shown;
    dumpImage(image, [&](std::string_view line) { shown += std::string(line) + "\n"; });
    EXPECT_EQ(shown,
              "08000000           41 42 43 44 45  46 47 48 49 4A 4B 4C 4D  |   ABCDEFGHIJKLM|\n"
              "08000010  4E 4F 50 51 52 53 54     7E 7F                    |NOPQRST ~.      |\n"
              "... 0x3FE6 bytes not set ...\n"
              "08004000  00                                                |.               |\n");
    // Walks the lines from one LF to the next and keeps each one within 80 characters.
    for (std::size_t at = 0, end; (end = shown.find('\n', at)) != std::string::npos; at = end + 1)
        EXPECT_LE(end - at, 80u);
}

} // namespace
} // namespace pelrec
