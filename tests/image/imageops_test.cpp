// SPDX-License-Identifier: MIT
#include "image/imageops.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace pelrec {
namespace {

using testing::operator<<;

// One range of an image as its first address and its bytes, held in a std::string so rows can be
// written as text literals; equality needs both to match, so vectors of Texts compare range by
// range, in order.
struct Text {
    std::uint32_t first;
    std::string bytes;
    bool operator==(const Text& o) const { return first == o.first && bytes == o.bytes; }
};

// gtest calls this to print a Text in failure messages: the address in hex, then the bytes in
// quotes.
void PrintTo(const Text& t, std::ostream* os) {
    *os << std::hex << "0x" << t.first << ": \"" << t.bytes << '"';
}

// Puts each text at its first address in the order given, with default options.
Image imageOf(const std::vector<Text>& texts) {
    Image image;
    for (const Text& t : texts)
        image.put(t.first, reinterpret_cast<const unsigned char*>(t.bytes.data()), t.bytes.size(),
                  {});
    return image;
}

// Reads back one Text per range in the order ranges() gives them; rows such as GapsThatTouch below
// expect bytes that touch to come back as a single text.
std::vector<Text> textsOf(const Image& image) {
    std::vector<Text> texts;
    for (const Range& r : image.ranges())
        texts.push_back({r.first, std::string(reinterpret_cast<const char*>(r.data), r.size())});
    return texts;
}

struct LaneCase {
    const char* name;
    std::vector<Text> image;
    std::uint32_t base;
    int lanes, width;
    std::vector<std::vector<Text>> split;
};

// A byte at offset O from the base goes to lane O / width % lanes, at lane address O / (lanes *
// width) * width + O % width. In FromTheBase the offsets 1, 2 and 3 land as 'b' in lane 1 at 0,
// 'c' in lane 0 at 1 and 'd' in lane 1 at 1; in FourWordwide the fifth word "ij" wraps back to
// lane 0 at address 2.
const LaneCase kLaneCases[] = {
    {"TwoBytewide", {{0, "abcdefgh"}}, 0, 2, 1, {{{0, "aceg"}}, {{0, "bdfh"}}}},
    {"TwoWordwide", {{0, "abcdefgh"}}, 0, 2, 2, {{{0, "abef"}}, {{0, "cdgh"}}}},
    {"FourBytewide",
     {{0, "abcdefgh"}},
     0,
     4,
     1,
     {{{0, "ae"}}, {{0, "bf"}}, {{0, "cg"}}, {{0, "dh"}}}},
    {"FourWordwide",
     {{0, "abcdefghij"}},
     0,
     4,
     2,
     {{{0, "abij"}}, {{0, "cd"}}, {{0, "ef"}}, {{0, "gh"}}}},
    {"FromTheBase", {{0x08000001, "bcd"}}, 0x08000000, 2, 1, {{{1, "c"}}, {{0, "bd"}}}},
    {"GapsStayGaps", {{0, "ab"}, {6, "gh"}}, 0, 2, 1, {{{0, "a"}, {3, "g"}}, {{0, "b"}, {3, "h"}}}},
    {"ALaneMayBeEmpty", {{0, "a"}}, 0, 2, 1, {{{0, "a"}}, {}}},
};

class LaneCases : public ::testing::TestWithParam<LaneCase> {};

// Each row is checked both ways: the split must match the row, and joining that split at the same
// base and width must give back the row's image, gaps and all, even when a lane is empty.
TEST_P(LaneCases, SplitAndJoinAgain) {
    const LaneCase& c = GetParam();
    const auto split = splitLanes(imageOf(c.image), c.base, c.lanes, c.width);
    ASSERT_TRUE(split);
    std::vector<std::vector<Text>> texts;
    for (const Image& lane : *split) texts.push_back(textsOf(lane));
    EXPECT_EQ(texts, c.split);
    const auto joined = joinLanes(*split, c.base, c.width);
    ASSERT_TRUE(joined);
    EXPECT_EQ(textsOf(*joined), c.image);
}

INSTANTIATE_TEST_SUITE_P(Lanes, LaneCases, ::testing::ValuesIn(kLaneCases), testing::rowName);

TEST(Lanes, RefuseBytesBelowTheBaseAndPastTheTop) {
    EXPECT_FALSE(splitLanes(imageOf({{0x10, "ab"}}), 0x11, 2, 1));
    // Two lanes of two bytes join into four bytes from the base, so the last lands at base + 3:
    // from 0xFFFFFFFC that is the top address and fits, while the higher bases carry bytes past
    // 0xFFFFFFFF and are refused.
    const std::vector<Image> lanes = {imageOf({{0, "ab"}}), imageOf({{0, "cd"}})};
    EXPECT_FALSE(joinLanes(lanes, 0xFFFFFFFE, 1));
    EXPECT_FALSE(joinLanes(lanes, 0xFFFFFFFD, 1)); // the last byte one past the top
    EXPECT_TRUE(joinLanes(lanes, 0xFFFFFFFC, 1));
}

TEST(Lanes, RandomImagesComeBackWhole) {
    // The fixed seed makes every run build the same 50 images. Each has five ranges of 1 to 40
    // random bytes, the first starting below 5, with gaps of 1 to 9 bytes between them so no two
    // ranges touch.
    std::mt19937 random(22);
    for (int round = 0; round < 50; ++round) {
        std::vector<Text> texts;
        auto at = static_cast<std::uint32_t>(random() % 5);
        for (int i = 0; i < 5; ++i) {
            std::string bytes(1 + random() % 40, '\0');
            for (char& b : bytes) b = static_cast<char>(random());
            texts.push_back({at, bytes});
            at += static_cast<std::uint32_t>(bytes.size() + 1 + random() % 9);
        }
        // Lanes alternate 2 and 4 with the round's parity, and width is 1 + round % 3 % 2, giving
        // 1, 2, 1 as round % 3 runs 0, 1, 2; round 1 tries 4 lanes of 2-byte words and round 4
        // tries 2 lanes of them, so every shape of kLaneCases gets random images.
        const int lanes = round % 2 == 0 ? 2 : 4, width = 1 + round % 3 % 2;
        const auto split = splitLanes(imageOf(texts), 0, lanes, width);
        ASSERT_TRUE(split);
        const auto joined = joinLanes(*split, 0, width);
        ASSERT_TRUE(joined);
        EXPECT_EQ(textsOf(*joined), textsOf(imageOf(texts))) << lanes << " lanes of " << width;
    }
}

// In WordsAlignedToTheAddress, 'a' at 0x101 goes to 0x100, 'b' and 'c' at 0x102 and 0x103 trade
// places, and 'f' at 0x108 goes to 0x109, so the gaps move with the bytes and no fill is added.
struct SwapCase {
    const char* name;
    std::vector<Text> image;
    int width;
    std::vector<Text> swapped;
};

// As srec_cat -byte-swap moves them: the byte at A to A XOR (width - 1).
const SwapCase kSwapCases[] = {
    {"Pairs", {{0, "abcd"}}, 2, {{0, "badc"}}},
    {"Quads", {{0, "abcdefgh"}}, 4, {{0, "dcbahgfe"}}},
    {"WordsAlignedToTheAddress",
     {{0x101, "abcd"}, {0x107, "ef"}},
     2,
     {{0x100, "a"}, {0x102, "cb"}, {0x105, "de"}, {0x109, "f"}}},
    {"APartWordAtTheEnd", {{0, "abc"}}, 2, {{0, "ba"}, {3, "c"}}},
    {"TwoRangesInOneWord", {{0, "a"}, {2, "cd"}}, 4, {{0, "dc"}, {3, "a"}}},
    {"AtTheTop", {{0xFFFFFFFD, "abc"}}, 4, {{0xFFFFFFFC, "cba"}}},
    {"NothingToSwap", {}, 4, {}},
};

class SwapCases : public ::testing::TestWithParam<SwapCase> {};

TEST_P(SwapCases, Swap) {
    const SwapCase& c = GetParam();
    Image image = imageOf(c.image);
    // 0x1235 XOR 1 is 0x1234 and XOR 3 is 0x1236, so a start moved like a byte would show under
    // either width.
    image.setStart(0x1235);
    swapBytes(image, c.width);
    EXPECT_EQ(textsOf(image), c.swapped);
    EXPECT_EQ(image.start(), 0x1235u); // never swapped
    // Twice is where it started.
    swapBytes(image, c.width);
    EXPECT_EQ(textsOf(image), textsOf(imageOf(c.image)));
}

INSTANTIATE_TEST_SUITE_P(Words, SwapCases, ::testing::ValuesIn(kSwapCases), testing::rowName);

struct PartWordCase {
    const char* name;
    std::vector<Text> image;
    int width;
    std::vector<Text> filled;
};

// fillPartWords fills every gap address inside a width-aligned word that holds at least one byte,
// and no other. In BothEnds, "abcd" at 0x101..0x104 touches the words at 0x100 and 0x104, so 0x100
// and 0x105..0x107 get '-'; in AGapInsideAWord the word 4..7 holds nothing and stays a gap.
const PartWordCase kPartWordCases[] = {
    {"WholeWordsStay", {{0x100, "abcd"}}, 4, {{0x100, "abcd"}}},
    {"BothEnds", {{0x101, "abcd"}}, 4, {{0x100, "-abcd---"}}},
    {"AGapInsideAWord", {{0, "a"}, {3, "d"}, {8, "x"}}, 4, {{0, "a--d"}, {8, "x---"}}},
    {"GapsThatTouch", {{0, "ab"}, {5, "fg"}}, 4, {{0, "ab---fg-"}}},
    {"AtTheTop", {{0xFFFFFFFE, "a"}}, 4, {{0xFFFFFFFC, "--a-"}}},
};

class PartWordCases : public ::testing::TestWithParam<PartWordCase> {};

TEST_P(PartWordCases, FilledBeforeASwap) {
    const PartWordCase& c = GetParam();
    Image image = imageOf(c.image);
    // The rows keep every original byte where it was and change only gap addresses, and
    // conflicts() is expected to stay empty afterwards.
    fillPartWords(image, c.width, '-');
    EXPECT_EQ(textsOf(image), c.filled);
    EXPECT_TRUE(image.conflicts().empty());
}

INSTANTIATE_TEST_SUITE_P(Words, PartWordCases, ::testing::ValuesIn(kPartWordCases),
                         testing::rowName);

TEST(Sums, OfTheWindowWithItsFill) {
    // '1' to '9' are 0x31 to 0x39, which add up to 9 * 0x35 = 0x1DD; sum8 keeps its low byte,
    // 0xDD. The window starts at 0x10, where the text does, so no fill is summed.
    const Sums check = sumsOf(imageOf({{0x10, "123456789"}}), 0x10, 9, 0xFF);
    EXPECT_EQ(check.crc32, 0xCBF43926u); // the CRC-32 check value
    EXPECT_EQ(check.sum16, 0x1DD);
    EXPECT_EQ(check.sum8, 0xDD);
    // The 64 KiB window holds one byte 0x01 at address 1 and 0xFFFF addresses of fill 0xFF, so the
    // 16-bit sum wraps to the low half of 0xFFFF * 0xFF + 1; a window of zero bytes gives 0 for
    // both.
    const Sums filled = sumsOf(imageOf({{1, "\x01"}}), 0, 0x10000, 0xFF);
    EXPECT_EQ(filled.sum16, static_cast<std::uint16_t>(0xFFFF * 0xFF + 1));
    const Sums empty = sumsOf(Image{}, 0, 0, 0xFF);
    EXPECT_EQ(empty.crc32, 0u);
    EXPECT_EQ(empty.sum16, 0);
}

struct ChecksumCase {
    const char* name;
    std::vector<Text> image;
    ChecksumKind kind;
    std::uint32_t at;
    std::vector<Text> result;
    bool refused = false;
    std::optional<Span> occupied = {};
};

// As called below, the sum runs from address 0 up to the place, gaps read as 0xFF. In
// Sum16BigEndianOverTheFill only "12" lies below address 2, giving 0x31 + 0x32 = 0x0063, stored as
// 0x00 'c' over the two 0xFF bytes; 'x' at 3 in DataInTheWay brings a refusal naming 3..3, and in
// PastTheTop four bytes from 0xFFFFFFFD would pass the top.
const ChecksumCase kChecksumCases[] = {
    {"Crc32LittleEndian",
     {{0, "123456789"}},
     ChecksumKind::Crc32Le,
     9,
     {{0, "123456789\x26\x39\xF4\xCB"}}},
    {"Crc32BigEndian",
     {{0, "123456789"}},
     ChecksumKind::Crc32Be,
     9,
     {{0, "123456789\xCB\xF4\x39\x26"}}},
    {"Sum16LittleEndianPastAGap",
     {{0, "123456789"}},
     ChecksumKind::Sum16Le,
     0x10,
     {{0, "123456789"}, {0x10, "\xD6\x08"}}}, // 0x1DD + 7 * 0xFF
    {"Sum16BigEndianOverTheFill",
     {{0, "12"}, {2, "\xFF\xFF"}},
     ChecksumKind::Sum16Be,
     2,
     {{0, std::string("12\0c", 4)}}},
    {"DataInTheWay",
     {{0, "12"}, {3, "x"}},
     ChecksumKind::Sum16Le,
     2,
     {{0, "12"}, {3, "x"}},
     true,
     Span{3, 3}},
    {"PastTheTop", {{0, "1"}}, ChecksumKind::Crc32Le, 0xFFFFFFFD, {{0, "1"}}, true},
};

class ChecksumCases : public ::testing::TestWithParam<ChecksumCase> {};

TEST_P(ChecksumCases, Insert) {
    const ChecksumCase& c = GetParam();
    Image image = imageOf(c.image);
    // Refused rows expect the image back unchanged; where a row gives occupied, the refusal must
    // name that span of data in the way.
    const auto refusal = insertChecksum(image, c.kind, c.at, 0, 0xFF);
    EXPECT_EQ(refusal.has_value(), c.refused);
    if (refusal && c.occupied) {
        ASSERT_TRUE(refusal->occupied);
        EXPECT_EQ(refusal->occupied->first, c.occupied->first);
        EXPECT_EQ(refusal->occupied->last, c.occupied->last);
    }
    EXPECT_EQ(textsOf(image), c.result);
    EXPECT_TRUE(image.conflicts().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChecksumCases, ::testing::ValuesIn(kChecksumCases),
                         testing::rowName);

TEST(Compare, FindsEveryDifferingRange) {
    const Image a = imageOf({{0, "abcdef"}, {0x10, "\xFF"}});
    const Image b = imageOf({{0, "Xbcdef"}, {0x0F, "x"}, {0x20, "zz"}});
    // The window {0, 0x20} includes both ends. With fill 0xFF, b's gap at 0x10 reads as 0xFF and
    // matches a, while a's gap at 0x0F reads as 0xFF against b's 'x', and b's "zz" differs only at
    // 0x20 because 0x21 lies outside.
    const auto d = compareImages(a, b, 0xFF, {{0, 0x20}}).differences;
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].first, 0u);
    EXPECT_EQ(d[0].last, 0u);
    EXPECT_EQ(d[1].first, 0x0Fu); // 0x10 holds the fill on both sides
    EXPECT_EQ(d[1].last, 0x0Fu);
    EXPECT_EQ(d[2].first, 0x20u); // the last byte of the window
    EXPECT_EQ(d[2].last, 0x20u);
    // A fill of 0 over a window far past the data still finds nothing, since both sides hold the
    // same bytes and the same gaps.
    EXPECT_TRUE(compareImages(a, a, 0, {{0, 0xFFFFF}}).differences.empty());
    EXPECT_EQ(windowBytes(b, 0x0E, 3, 0xFF), (std::vector<unsigned char>{0xFF, 'x', 0xFF}));
}

// With no fill a gap differs from any byte, and an empty window compares the whole space, as the
// high-address rows show. gapsFacing is the one value every gap facing data meets, 'b' or 0xFF
// below; rows whose gaps face two values, or that set a fill, expect none.
struct CompareCase {
    const char* name;
    std::vector<Text> a, b;
    std::optional<unsigned char> fill;
    std::vector<Span> window;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> differ;
    std::optional<unsigned char> gapsFacing = {};
};

// In GapsAndAByte 'X' makes a one-byte difference and the gaps at 2..3 another, facing 'c' and
// 'd', so no single value; InsideTwoSpans gives its spans out of order and still expects
// differences in address order, and OutsideTheWindow ignores 0x100, past the window's last address
// 0xFF.
const CompareCase kCompareCases[] = {
    {"Equal", {{0x08000000, "abc"}}, {{0x08000000, "abc"}}, {}, {}, {}},
    {"AGapIsADifference", {{0, "abc"}}, {{0, "a"}, {2, "c"}}, {}, {}, {{1, 1}}, 'b'},
    {"AGapHoldsTheFill",
     {{0, "a\xFF"
          "c"}},
     {{0, "a"}, {2, "c"}},
     0xFF,
     {},
     {}},
    {"AGapAgainstOtherThanTheFill", {{0, "abc"}}, {{0, "a"}, {2, "c"}}, 0xFF, {}, {{1, 1}}},
    {"PastSixteenMiB",
     {{0x01000000, "a"}},
     {{0x01000000, "b"}},
     {},
     {},
     {{0x01000000, 0x01000000}}},
    {"HighInTwoSparseImages",
     {{0x10, "x"}, {0xC8000001, "abc"}, {0xFFFFFFFF, "z"}},
     {{0x10, "x"}, {0xC8000001, "aXc"}, {0xFFFFFFFF, "z"}},
     {},
     {},
     {{0xC8000002, 0xC8000002}}},
    {"AtTheTop",
     {{0xFFFFFFFE, "ab"}},
     {{0xFFFFFFFE, "a"}},
     {},
     {},
     {{0xFFFFFFFF, 0xFFFFFFFF}},
     'b'},
    {"ADumpAgainstItsSparseFile",
     {{0, "ab\xFF\xFF\xFF\xFF"
          "cd"}},
     {{0, "ab"}, {6, "cd"}},
     {},
     {},
     {{2, 5}},
     0xFF},
    {"ADumpWithTheFill",
     {{0, "ab\xFF\xFF"
          "cd"}},
     {{0, "ab"}, {4, "cd"}},
     0xFF,
     {},
     {}},
    {"GapsOfTwoValues",
     {{0, "ab\xFF\x01"
          "cd"}},
     {{0, "ab"}, {4, "cd"}},
     {},
     {},
     {{2, 3}}},
    {"GapsAndAByte", {{0, "abcd"}}, {{0, "Xb"}}, {}, {}, {{0, 0}, {2, 3}}},
    {"OutsideTheWindow", {{0, "ab"}, {0x100, "x"}}, {{0, "ab"}}, {}, {{0, 0xFF}}, {}},
    {"InsideTwoSpans", {{0, "abcdef"}}, {{0, "XbcdeX"}}, {}, {{4, 5}, {0, 1}}, {{0, 0}, {5, 5}}},
};

class CompareCases : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareCases, EveryAddress) {
    const CompareCase& c = GetParam();
    const Comparison ab = compareImages(imageOf(c.a), imageOf(c.b), c.fill, c.window);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> differ;
    for (const Span& d : ab.differences) differ.emplace_back(d.first, d.last);
    EXPECT_EQ(differ, c.differ);
    EXPECT_EQ(ab.gapsFacing, c.gapsFacing);
    // The same either way round.
    const Comparison ba = compareImages(imageOf(c.b), imageOf(c.a), c.fill, c.window);
    EXPECT_EQ(ba.differences.size(), ab.differences.size());
    EXPECT_EQ(ba.gapsFacing, ab.gapsFacing);
}

INSTANTIATE_TEST_SUITE_P(Pairs, CompareCases, ::testing::ValuesIn(kCompareCases), testing::rowName);

// Random sparse images anywhere in the 32-bit space: one byte changed, added
// or taken away is always found, and only there.
TEST(Compare, OneByteChangedIsAlwaysFound) {
    std::mt19937 random(30);
    for (int round = 0; round < 200; ++round) {
        std::vector<Text> texts;
        // The fixed seed repeats the same 200 rounds. Ranges start below 0x100 and are spread by
        // gaps of 1 byte up to 1 GiB, reaching high into the space; at is 64-bit so the sum cannot
        // wrap, and no range starts at or past 0xFFFFFF00, so even 40 bytes end below the top. The
        // first range always fits, so texts is never empty.
        std::uint64_t at = random() % 0x100;
        for (int n = 1 + static_cast<int>(random() % 6); n > 0 && at < 0xFFFFFF00; --n) {
            std::string bytes(1 + random() % 40, '\0');
            for (char& byte : bytes) byte = static_cast<char>(random());
            texts.push_back({static_cast<std::uint32_t>(at), bytes});
            at += bytes.size() + 1 + random() % 0x40000000;
        }
        const Image a = imageOf(texts);
        Text& hit = texts[random() % texts.size()];
        const std::size_t i = random() % hit.bytes.size();
        const auto where = static_cast<std::uint32_t>(hit.first + i);
        // XOR with 1..255 or with 0x5A always alters the byte; removal is tried only on the last
        // byte of a range longer than one, so the range shrinks rather than splitting or
        // vanishing, and other rounds of that kind fall back to 0x5A.
        if (round % 3 == 0) {
            hit.bytes[i] =
                static_cast<char>(static_cast<unsigned char>(hit.bytes[i]) ^ (1 + random() % 255));
        } else if (round % 3 == 1 && i + 1 == hit.bytes.size() && hit.bytes.size() > 1) {
            hit.bytes.pop_back(); // a byte taken away
        } else {
            hit.bytes[i] = static_cast<char>(hit.bytes[i] ^ 0x5A);
        }
        // With no fill, a removed byte is a gap against data and so still a difference of exactly
        // one address.
        const auto d = compareImages(a, imageOf(texts), std::nullopt).differences;
        ASSERT_EQ(d.size(), 1u) << round;
        EXPECT_EQ(d[0].first, where);
        EXPECT_EQ(d[0].last, where);
    }
}

TEST(Compare, BytesAtShowTheGaps) {
    const Image image = imageOf({{0xFFFFFFFD, "ab"}});
    // The four addresses end at the top of the space; gaps come back as nullopt rather than a
    // fill.
    const std::vector<std::optional<unsigned char>> bytes = bytesAt(image, 0xFFFFFFFC, 4);
    EXPECT_EQ(bytes,
              (std::vector<std::optional<unsigned char>>{std::nullopt, 'a', 'b', std::nullopt}));
}

} // namespace
} // namespace pelrec
