// SPDX-License-Identifier: MIT
#include "image/image.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace pelrec {
namespace {

using testing::operator<<;

// One put: the bytes from a text ("ab" is 0x61 0x62) at an address, from a
// file and line.
struct Put {
    std::uint32_t address;
    std::string bytes;
    Origin origin = {0, 1};
};

// A range as the test sees it: its first address and its bytes.
struct Stretch {
    std::uint32_t first;
    std::string bytes;
    bool operator==(const Stretch& o) const { return first == o.first && bytes == o.bytes; }
};

// Google Test calls this to print a Stretch when an expectation fails.
void PrintTo(const Stretch& r, std::ostream* os) {
    *os << std::hex << "0x" << r.first << ": \"" << r.bytes << '"';
}

// A conflict as the test sees it: the first and last addresses of the stretch that differs, plus
// the origins of the later and the earlier put.
struct Found {
    std::uint32_t first, last;
    Origin later, earlier;
    bool operator==(const Found& o) const {
        return first == o.first && last == o.last && later == o.later && earlier == o.earlier;
    }
};

void PrintTo(const Found& f, std::ostream* os) {
    *os << std::hex << "0x" << f.first << "-0x" << f.last << std::dec << " " << f.later.file << ":"
        << f.later.line << " over " << f.earlier.file << ":" << f.earlier.line;
}

// Under Overlap::Error a put that conflicts still returns true, as the BetweenInputsError case
// shows. The conflict is recorded in conflicts() instead, so EXPECT_TRUE holds for every case.
Image imageOf(const std::vector<Put>& puts, Overlap overlap = Overlap::Error) {
    Image image(overlap);
    for (const Put& p : puts)
        EXPECT_TRUE(image.put(p.address, reinterpret_cast<const unsigned char*>(p.bytes.data()),
                              p.bytes.size(), p.origin));
    return image;
}

// Each range's bytes are copied out through its data pointer, r.size() bytes starting at r.first.
std::vector<Stretch> runsOf(const Image& image) {
    std::vector<Stretch> runs;
    for (const Range& r : image.ranges())
        runs.push_back({r.first, std::string(reinterpret_cast<const char*>(r.data), r.size())});
    return runs;
}

std::vector<Found> conflictsOf(const Image& image) {
    std::vector<Found> found;
    for (const Conflict& c : image.conflicts())
        found.push_back({c.first, c.last, c.later, c.earlier});
    return found;
}

// Cases that expect no conflicts leave the last field empty.
struct PutCase {
    const char* name;
    std::vector<Put> puts;
    Overlap overlap;
    std::vector<Stretch> runs;
    std::vector<Found> conflicts = {};
};

// Origins: {input, line}.
const PutCase kPutCases[] = {
    {.name = "JoinsAdjacentPiecesInOrder",
     .puts = {{0x100, "ab"}, {0x102, "cd"}, {0x200, "x"}},
     .overlap = Overlap::Error,
     .runs = {{0x100, "abcd"}, {0x200, "x"}}},
    {.name = "SortsPiecesPutOutOfOrder",
     .puts = {{0x200, "x"}, {0x102, "cd"}, {0x100, "ab"}},
     .overlap = Overlap::Error,
     .runs = {{0x100, "abcd"}, {0x200, "x"}}},
    {.name = "IdenticalBytesPassSilently",
     .puts = {{0x10, "abcd", {0, 1}}, {0x12, "cdef", {1, 1}}},
     .overlap = Overlap::Error,
     .runs = {{0x10, "abcdef"}}},
    {.name = "InsideOneInputTheLaterWinsAndBothLinesAreTold",
     .puts = {{0x10, "abcd", {0, 3}}, {0x11, "XcY", {0, 7}}},
     .overlap = Overlap::First, // between inputs only
     .runs = {{0x10, "aXcY"}},
     .conflicts = {{0x11, 0x13, {0, 7}, {0, 3}}}},
    {.name = "BetweenInputsErrorKeepsTheFirstAndTellsBoth",
     .puts = {{0x10, "abcd", {0, 3}}, {0x12, "Xd", {1, 9}}},
     .overlap = Overlap::Error,
     .runs = {{0x10, "abcd"}},
     .conflicts = {{0x12, 0x12, {1, 9}, {0, 3}}}},
    {.name = "BetweenInputsFirstKeepsTheFirst",
     .puts = {{0x10, "abcd", {0, 3}}, {0x0E, "XXXX", {1, 9}}},
     .overlap = Overlap::First,
     .runs = {{0x0E, "XXabcd"}},
     .conflicts = {{0x10, 0x11, {1, 9}, {0, 3}}}},
    {.name = "BetweenInputsLastKeepsTheLast",
     .puts = {{0x10, "abcd", {0, 3}}, {0x0E, "XXXX", {1, 9}}},
     .overlap = Overlap::Last,
     .runs = {{0x0E, "XXXXcd"}},
     .conflicts = {{0x10, 0x11, {1, 9}, {0, 3}}}},
    {.name = "AConflictSpansItsFirstToItsLastDifferingByte",
     .puts = {{0, "abcdef", {0, 1}}, {0, "Xbcdeg", {0, 2}}},
     .overlap = Overlap::Error,
     .runs = {{0, "Xbcdeg"}},
     .conflicts = {{0, 5, {0, 2}, {0, 1}}}},
    {.name = "AWordAddressedFileOverlappingItselfInOrder",
     .puts = {{0, "ab", {0, 1}}, {1, "bc", {0, 2}}, {2, "Xd", {0, 3}}},
     .overlap = Overlap::Error,
     .runs = {{0, "abXd"}},
     .conflicts = {{2, 2, {0, 3}, {0, 2}}}},
    {.name = "ConflictsComeInTheOrderTheLaterPiecesWerePut",
     .puts =
         {{0x20, "ab", {0, 1}}, {0x10, "cd", {0, 2}}, {0x10, "XX", {0, 3}}, {0x20, "YY", {0, 4}}},
     .overlap = Overlap::Error,
     .runs = {{0x10, "XX"}, {0x20, "YY"}},
     .conflicts = {{0x10, 0x11, {0, 3}, {0, 2}}, {0x20, 0x21, {0, 4}, {0, 1}}}},
    {.name = "APieceInsideAnotherSplitsIt",
     .puts = {{0, "aaaaaaaa", {0, 1}}, {2, "bb", {0, 2}}},
     .overlap = Overlap::Error,
     .runs = {{0, "aabbaaaa"}},
     .conflicts = {{2, 3, {0, 2}, {0, 1}}}},
    {.name = "AnEarlierInputUnderALaterOnesDamageLosesToBoth",
     .puts = {{0, "aaaa", {0, 1}}, {0, "bbbb", {1, 1}}, {1, "cc", {1, 2}}},
     .overlap = Overlap::Last,
     .runs = {{0, "bccb"}},
     .conflicts = {{0, 3, {1, 1}, {0, 1}}, {1, 2, {1, 2}, {0, 1}}, {1, 2, {1, 2}, {1, 1}}}},
    {.name = "ReachesTheTopOfTheAddressSpace",
     .puts = {{0xFFFFFFFE, "yz"}, {0xFFFFFFFC, "wx"}},
     .overlap = Overlap::Error,
     .runs = {{0xFFFFFFFC, "wxyz"}}},
};

class PutCases : public ::testing::TestWithParam<PutCase> {};

// The settled ranges and the recorded conflicts are both compared, each in the order the image
// keeps them.
TEST_P(PutCases, SettleTheImage) {
    const PutCase& c = GetParam();
    const Image image = imageOf(c.puts, c.overlap);
    EXPECT_EQ(runsOf(image), c.runs);
    EXPECT_EQ(conflictsOf(image), c.conflicts);
}

INSTANTIATE_TEST_SUITE_P(Puts, PutCases, ::testing::ValuesIn(kPutCases), testing::rowName);

// A 2-byte put at 0xFFFFFFFF would need the address 0x100000000, so it is refused and adds
// nothing. One byte there fits. A zero-length put succeeds and adds no range.
TEST(Image, RefusesBytesPastTheTopOfTheAddressSpace) {
    Image image;
    const unsigned char bytes[2] = {1, 2};
    EXPECT_FALSE(image.put(0xFFFFFFFF, bytes, 2, {}));
    EXPECT_TRUE(image.put(0xFFFFFFFF, bytes, 1, {}));
    EXPECT_TRUE(image.put(0, bytes, 0, {})); // nothing
    EXPECT_EQ(runsOf(image), (std::vector<Stretch>{{0xFFFFFFFF, "\x01"}}));
}

TEST(Image, KeepsConflictsFoundBeforeLaterPuts) {
    Image image = imageOf({{0, "ab", {0, 1}}, {0, "cd", {0, 2}}});
    ASSERT_EQ(image.conflicts().size(), 1u);
    const unsigned char more[] = {'e'};
    image.put(0, more, 1, {1, 5});
    EXPECT_EQ(conflictsOf(image),
              (std::vector<Found>{{0, 1, {0, 2}, {0, 1}}, {0, 0, {1, 5}, {0, 2}}}));
    EXPECT_EQ(runsOf(image), (std::vector<Stretch>{{0, "cd"}}));
}

// A Range points at its bytes, so each copy must point into bytes it owns. The original is
// destroyed before either copy is read.
TEST(Image, ACopyKeepsItsOwnBytes) {
    auto original = std::make_unique<Image>(imageOf({{0x10, "ab"}, {0x12, "cd"}}));
    ASSERT_EQ(original->ranges().size(), 1u);
    const Image copy = *original;
    Image assigned;
    assigned = *original;
    original.reset();
    EXPECT_EQ(runsOf(copy), (std::vector<Stretch>{{0x10, "abcd"}}));
    EXPECT_EQ(runsOf(assigned), (std::vector<Stretch>{{0x10, "abcd"}}));
}

TEST(Image, TellsWhereEachByteCameFrom) {
    const Image image = imageOf({{0x10, "ab", {0, 1}}, {0x12, "cd", {0, 2}}, {0x11, "X", {0, 3}}});
    EXPECT_EQ(image.originOf(0x10), (Origin{0, 1}));
    EXPECT_EQ(image.originOf(0x11), (Origin{0, 3}));
    EXPECT_EQ(image.originOf(0x13), (Origin{0, 2}));
    EXPECT_FALSE(image.originOf(0x14));
    EXPECT_FALSE(image.originOf(0x0F));
}

// Spans include both of their ends. For example, {0x11, 0x22} keeps "bcd" at 0x11 and "efg" at
// 0x20.
struct CropCase {
    const char* name;
    std::vector<Span> spans;
    std::vector<Stretch> runs;
};

// Over "abcd" at 0x10 and "efgh" at 0x20.
const CropCase kCropCases[] = {
    {"KeepsWhatLiesInside", {{0x11, 0x22}}, {{0x11, "bcd"}, {0x20, "efg"}}},
    {"TakesSpansInAnyOrder", {{0x22, 0x30}, {0, 0x10}}, {{0x10, "a"}, {0x22, "gh"}}},
    {"JoinsOverlappingSpans", {{0x11, 0x12}, {0x12, 0x13}, {0x10, 0x11}}, {{0x10, "abcd"}}},
    {"KeepsNothingOutside", {{0x14, 0x1F}, {0x100, 0xFFFFFFFF}}, {}},
    {"KeepsAllUnderTheWholeSpace", {{0, 0xFFFFFFFF}}, {{0x10, "abcd"}, {0x20, "efgh"}}},
    {"NoSpansKeepNothing", {}, {}},
};

class CropCases : public ::testing::TestWithParam<CropCase> {};

// Every case crops the same two ranges. An empty list of spans keeps nothing at all.
TEST_P(CropCases, Crop) {
    Image image = imageOf({{0x10, "abcd"}, {0x20, "efgh"}});
    image.crop(GetParam().spans);
    EXPECT_EQ(runsOf(image), GetParam().runs);
}

INSTANTIATE_TEST_SUITE_P(Spans, CropCases, ::testing::ValuesIn(kCropCases), testing::rowName);

// The offset is signed, so -0x08000000 moves 0x08000010 down to 0x10. A move that would wrap fails
// and leaves both the bytes and the start where they were.
TEST(Image, OffsetMovesBytesAndStartAndRefusesToWrap) {
    Image image = imageOf({{0x08000010, "ab"}});
    image.setStart(0x08000195);
    EXPECT_TRUE(image.offset(-0x08000000));
    EXPECT_EQ(runsOf(image), (std::vector<Stretch>{{0x10, "ab"}}));
    EXPECT_EQ(image.start(), 0x195u);
    // 0x10 - 0x11 would go below 0. After that, 0xFFFFFFF0 would carry the last byte, 0x11, past
    // 0xFFFFFFFF.
    EXPECT_FALSE(image.offset(-0x11)); // would go below 0
    EXPECT_FALSE(image.offset(0xFFFFFFF0));
    EXPECT_EQ(runsOf(image), (std::vector<Stretch>{{0x10, "ab"}})); // unmoved
    // The bytes would fit at 0xFFFFFFFE..0xFFFFFFFF, but the start 0x195 would pass the top, so
    // the whole offset is refused until the start is cleared.
    EXPECT_FALSE(image.offset(0xFFFFFFEE)); // the start would leave the space
    image.setStart(std::nullopt);
    EXPECT_TRUE(image.offset(0xFFFFFFEE));
    EXPECT_EQ(runsOf(image), (std::vector<Stretch>{{0xFFFFFFFE, "ab"}}));
    // The value is made 64-bit first, because negating the unsigned literal 0xFFFFFFFE would wrap
    // to 2.
    EXPECT_TRUE(image.offset(-std::int64_t{0xFFFFFFFE}));
    EXPECT_EQ(runsOf(image), (std::vector<Stretch>{{0, "ab"}}));
}

// spanBytes counts from the lowest byte to the highest, gaps included: 0xFFFFFFFF - 0x10 + 1 =
// 0xFFFFFFF0. An empty image has no extent.
TEST(Image, ExtentAndSpan) {
    EXPECT_FALSE(extent(Image{}));
    EXPECT_EQ(spanBytes(Image{}), 0u);
    const Image image = imageOf({{0x20, "ab"}, {0xFFFFFFFF, "z"}, {0x10, "c"}});
    ASSERT_TRUE(extent(image));
    EXPECT_EQ(extent(image)->first, 0x10u);
    EXPECT_EQ(extent(image)->last, 0xFFFFFFFFu);
    EXPECT_EQ(spanBytes(image), 0xFFFFFFF0u);
}

// The callback can be called more than once, so the blocks are appended in the order they arrive.
std::string windowOf(const Image& image, std::uint32_t first, std::uint64_t size,
                     unsigned char fill) {
    std::string bytes;
    forEachWindowBlock(image, first, size, fill, [&](const unsigned char* b, std::size_t n) {
        bytes.append(reinterpret_cast<const char*>(b), n);
    });
    return bytes;
}

// The window 0x12..0x1B holds "cd" from 0x12, fill for 0x14..0x17, "ef" from 0x18, and fill for
// 0x1A..0x1B. The larger window spans three blocks of kBlockSize and must come back whole.
TEST(Image, WindowFillsTheGapsAndLeavesOutWhatLiesOutside) {
    const Image image = imageOf({{0x10, "abcd"}, {0x18, "ef"}});
    EXPECT_EQ(windowOf(image, 0x12, 10, '.'), "cd....ef..");
    EXPECT_EQ(windowOf(image, 0, 0, '.'), "");
    EXPECT_EQ(windowOf(Image{}, 0, 3, '.'), "...");
    const std::string big = windowOf(image, 0x10, 3 * kBlockSize, 0);
    EXPECT_EQ(big.size(), 3 * kBlockSize);
    EXPECT_EQ(big.substr(0, 10), std::string("abcd\0\0\0\0ef", 10));
}

// Records of one file in random order, some overlapping with other bytes: the
// image equals a plain byte map in which the later record won.
TEST(Image, RandomOrderGivesWhatAByteMapGives) {
    // A fixed seed makes every round reproducible.
    std::mt19937 random(21);
    for (int round = 0; round < 20; ++round) {
        // -1 marks an address no put has written. Writes reach at most 3999 + 63, which fits
        // within 4096.
        std::vector<int> map(4096, -1);
        Image image;
        // All puts come from input 0 with rising line numbers, so the later put wins, just as the
        // later write wins in the map. Byte values 0..3 make overlaps sometimes identical and
        // sometimes different.
        for (std::uint32_t line = 1; line <= 300; ++line) {
            const auto address = static_cast<std::uint32_t>(random() % 4000);
            std::vector<unsigned char> bytes(1 + random() % 64);
            for (auto& b : bytes) b = static_cast<unsigned char>(random() % 4);
            image.put(address, bytes.data(), bytes.size(), {0, line});
            for (std::size_t i = 0; i < bytes.size(); ++i) map[address + i] = bytes[i];
        }
        std::vector<int> fromImage(4096, -1);
        for (const Range& r : image.ranges())
            for (std::uint64_t i = 0; i < r.size(); ++i) fromImage[r.first + i] = r.data[i];
        ASSERT_EQ(fromImage, map) << "round " << round;
        // The ranges must be sorted, and each must start at least two addresses after the last
        // byte of the one before it, because touching ranges would have been joined.
        for (std::size_t i = 1; i < image.ranges().size(); ++i)
            EXPECT_GT(image.ranges()[i].first, image.ranges()[i - 1].last + 1u);
    }
}

// Megabytes of records, put high half first so that settling moves them all:
// the pool and the pieces grow from the heap into huge pages and are laid out
// again there, and every byte keeps its place.
TEST(Image, MegabytesGrownAndSettledKeepEveryByte) {
    // 3 << 16 = 196608 records of 32 bytes each.
    constexpr std::uint32_t kRecord = 32, kRecords = 3 << 16; // 6 MiB
    std::vector<unsigned char> bytes(std::size_t{kRecord} * kRecords);
    std::mt19937 random(4);
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    Image image;
    // The upper half is put first, so every record of the lower half arrives below bytes that are
    // already in place.
    for (std::uint32_t half : {1u, 0u})
        for (std::uint32_t r = half * kRecords / 2; r < (half + 1) * kRecords / 2; ++r)
            image.put(0x08000000 + r * kRecord, bytes.data() + std::size_t{r} * kRecord, kRecord,
                      {0, r + 1});
    // The image and a copy of it are both checked against the source bytes.
    const Image copy = image;
    for (const Image* settled : std::vector<const Image*>{&image, &copy}) {
        ASSERT_EQ(settled->ranges().size(), 1u);
        const Range& all = settled->ranges().front();
        EXPECT_EQ(all.first, 0x08000000u);
        ASSERT_EQ(all.size(), bytes.size());
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), all.data));
        // Record 5 was put with line number r + 1 = 6.
        EXPECT_EQ(settled->originOf(0x08000000 + 5 * kRecord), (Origin{0, 6}));
    }
}

} // namespace
} // namespace pelrec
