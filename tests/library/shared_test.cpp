#include "hexpair.h"
#include "results.h"
#include "romsize.h"
#include "testfiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelrec {
namespace {

TEST(RomSize, MapsEachTextExactlyAndEverythingElseToOneMebibyte) {
    const struct {
        const char* text;
        std::uint32_t bytes;
    } cases[] = {
        {"16k", 16384},     {"32k", 32768},    {"64k", 65536},     {"128k", 131072},
        {"256k", 262144},   {"512k", 524288},  {"1024k", 1048576}, {"2M", 1048576},
        {"", 1048576},      {"256K", 1048576}, {" 256k", 1048576}, {"256k ", 1048576},
        {nullptr, 1048576},
    };
    for (const auto& c : cases) EXPECT_EQ(romsize(c.text), c.bytes) << (c.text ? c.text : "(null)");
}

TEST(HexByte, DecodesDigitsAndLettersOfEitherCase) {
    EXPECT_EQ(hexbyte('f', 'F'), 255);
    EXPECT_EQ(hexbyte('0', '9'), 9);
    EXPECT_EQ(hexbyte('A', 'b'), 0xAB);
    EXPECT_EQ(hexbyte('9', '0'), 0x90);
}

TEST(HexByte, GivesANumberForAnyCharacterWithoutValidating) {
    EXPECT_EQ(hexbyte('1', 'G'), 32);    // 'G' counts 16
    EXPECT_EQ(hexbyte('0', ' '), 9);     // a space counts 9
    EXPECT_EQ(hexbyte('0', 'P'), 9);     // 'P' & 0x0F is 0
    EXPECT_EQ(hexbyte('O', 'O'), 408);   // the largest a pair can give
    EXPECT_EQ(hexbyte('0', '\xB5'), 14); // top bit set: a non-digit
    EXPECT_EQ(hexbyte('0', '\0'), 9);
}

TEST(DecodePairs, StoresTheLowBitsOfHexbyteForAnyCharacters) {
    for (const std::string& run : testing::pairRunsWithEveryCharacterAnywhere()) {
        std::vector<unsigned char> decoded(run.size() / 2), expected;
        for (std::size_t i = 0; i < run.size(); i += 2)
            expected.push_back(static_cast<unsigned char>(hexbyte(run[i], run[i + 1])));
        decodePairs(run.data(), decoded.size(), decoded.data());
        ASSERT_EQ(decoded, expected) << run;
    }
}

TEST(Screening, PassesAsciiLettersAndDigitsOnly) {
    for (int c = 0; c < 256; ++c) {
        const bool alnum =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        EXPECT_EQ(passesScreening(static_cast<char>(c)), alnum) << c;
    }
}

TEST(Messages, AreTheTwoLinesWithTheirLineEnd) {
    EXPECT_STREQ(messageFor(kSizeError), "File size error.\n");
    EXPECT_STREQ(messageFor(kAddressError), "Address error!\n");
    EXPECT_EQ(messageFor(kOk), nullptr);
    EXPECT_EQ(messageFor(kFileError), nullptr);
}

} // namespace
} // namespace pelrec
