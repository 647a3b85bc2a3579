// SPDX-License-Identifier: MIT
// Hex text both ways: what the readers decode and what the writers print.
#include "formats/hextext.h"
#include "testfiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace pelrec {
namespace {

// The first character gives the high digit: '9','0' is 0x90 and '0','9' is 9.
TEST(HexByte, DecodesDigitsAndLettersOfEitherCase) {
    EXPECT_EQ(hexbyte('f', 'F'), 255);
    EXPECT_EQ(hexbyte('0', '9'), 9);
    EXPECT_EQ(hexbyte('A', 'b'), 0xAB);
    EXPECT_EQ(hexbyte('9', '0'), 0x90);
}

// No character is refused, so a pair can give up to 408, more than a byte holds; callers that
// store a byte keep only its low bits, as the next test checks.
TEST(HexByte, GivesANumberForAnyCharacterWithoutValidating) {
    EXPECT_EQ(hexbyte('1', 'G'), 32);    // 'G' counts 16
    EXPECT_EQ(hexbyte('0', ' '), 9);     // a space counts 9
    EXPECT_EQ(hexbyte('0', 'P'), 9);     // 'P' & 0x0F is 0
    EXPECT_EQ(hexbyte('O', 'O'), 408);   // the largest a pair can give
    EXPECT_EQ(hexbyte('0', '\xB5'), 14); // top bit set: a non-digit
    EXPECT_EQ(hexbyte('0', '\0'), 9);
}

// decodePairs takes the count of pairs, not characters; the expected bytes are hexbyte's result
// cut to unsigned char, so 'O','O', which gives 408, is stored as 152.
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
    // Each range's ends and the characters just outside them.
    const struct {
        char c;
        bool passes;
    } cases[] = {
        {'/', false}, {'0', true},     {'9', true},     {':', false},  {'@', false}, {'A', true},
        {'Z', true},  {'[', false},    {'\\', false},   {'`', false},  {'a', true},  {'z', true},
        {'{', false}, {'\x80', false}, {'\xFF', false}, {'\0', false},
    };
    // The character is printed as an int so a failure names its code, also for NUL and bytes above
    // 0x7F.
    for (const auto& c : cases) EXPECT_EQ(passesScreening(c.c), c.passes) << static_cast<int>(c.c);
}

// The formatter writes into text and returns the end of what it wrote; the string is taken from
// that range, so no terminating NUL is needed from it.
std::string formatted(char* (*format)(char*, unsigned, int), unsigned value, int width) {
    char text[16];
    return std::string(text, format(text, value, width));
}

// snprintf's "%0*X" is the reference: uppercase, zero-padded to at least width digits, with every
// digit kept when the value is wider.
std::string printed(unsigned value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", width, value);
    return text;
}

// Every value up to 0x10FFF plus the points where the digit count grows (0xFFFFF to 0x100000,
// 0x1234567 to 0x10000000) and the largest unsigned, also at widths narrower than the value:
// 0x100000 at width 2 must print all six digits.
TEST(FormatHex, PrintsWhatPrintfWouldForEveryWidthAndValue) {
    std::vector<unsigned> values = {0xFFFFF, 0x100000, 0x1234567, 0x10000000, 0xFFFFFFFF};
    for (unsigned v = 0; v < 0x11000; ++v) values.push_back(v);
    for (int width : {1, 2, 4, 6, 8}) {
        for (unsigned v : values) {
            ASSERT_EQ(formatted(formatHex, v, width), printed(v, width)) << v << " width " << width;
            ASSERT_EQ(formatted(formatHexDigits, v, width), printed(v, width)) << v;
        }
    }
}

// formatHex2 is checked up to 408, the largest value hexbyte gives, so values from 256 up need a
// third digit: 408 prints as 198.
TEST(FormatHex, PairFastPathMatchesPrintfUpToTheLargestPair) {
    for (unsigned v = 0; v <= 408; ++v) {
        char text[16];
        EXPECT_EQ(std::string(text, formatHex2(text, v)), printed(v, 2));
    }
}

// The sum starts at 7 to show the bytes are added to it, not assigned; starts 0 to 15 move the
// source across alignments and the sizes sit around multiples of 16. The buffer holds exactly 2n
// characters, so nothing may be written past the last pair.
TEST(FormatHexBytes, WritesEveryByteAtEveryPositionAsPrintfWouldAndSumsThem) {
    std::vector<unsigned char> bytes;
    for (int repeat = 0; repeat < 3; ++repeat)
        for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<unsigned char>(b * 7 + repeat));
    const std::size_t kSizes[] = {0, 1, 15, 16, 17, 31, 32, 33, 255};
    for (std::size_t n : kSizes) {
        for (std::size_t start = 0; start < 16; ++start) {
            unsigned sum = 7; // added to, not replaced
            std::vector<char> text(2 * n);
            char* end = formatHexBytes(text.data(), bytes.data() + start, n, sum);
            std::string expected;
            unsigned expectedSum = 7;
            for (std::size_t i = start; i < start + n; ++i) {
                expected += printed(bytes[i], 2);
                expectedSum += bytes[i];
            }
            ASSERT_EQ(std::string(text.data(), end), expected) << n << " from " << start;
            ASSERT_EQ(sum, expectedSum) << n << " from " << start;
        }
    }
}

// Each pair is rewritten as hexbyte's value, so a damaged pair above 255 prints three digits and
// adds its whole value to the sum; the buffer gives kMaxHexDigits characters per pair for that.
TEST(FormatHexPairs, WritesAndSumsThePairsValuesAsPrintfWould) {
    for (const std::string& run : testing::pairRunsWithEveryCharacterAnywhere()) {
        const std::size_t n = run.size() / 2;
        std::vector<char> text(kMaxHexDigits * n);
        unsigned sum = 7;
        char* end = formatHexPairs(text.data(), run.data(), n, sum);
        std::string expected;
        unsigned expectedSum = 7;
        for (std::size_t at = 0; at < run.size(); at += 2) {
            const auto value = static_cast<unsigned>(hexbyte(run[at], run[at + 1]));
            expected += printed(value, 2);
            expectedSum += value;
        }
        ASSERT_EQ(std::string(text.data(), end), expected) << run;
        ASSERT_EQ(sum, expectedSum) << run;
    }
}

} // namespace
} // namespace pelrec
