// SPDX-License-Identifier: MIT
#include "imagefiles.h"
#include "rows.h"
#include "streams.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace pelrec {
namespace {

using testing::operator<<;

// The bytes are kept as ints so that a failing comparison prints numbers.
struct Stretch {
    std::uint32_t first;
    std::vector<int> bytes;
    bool operator==(const Stretch& o) const { return first == o.first && bytes == o.bytes; }
};

void PrintTo(const Stretch& s, std::ostream* os) {
    *os << std::hex << "0x" << s.first << ":";
    for (int b : s.bytes) *os << ' ' << b;
}

std::vector<Stretch> stretchesOf(const Image& image) {
    std::vector<Stretch> stretches;
    for (const Range& r : image.ranges())
        stretches.push_back({r.first, std::vector<int>(r.data, r.data + r.size())});
    return stretches;
}

// Each diagnostic is recorded as "line: what" plus a newline, so a case can compare everything
// that was said as a single string.
class Said : public Diagnostics {
  public:
    void report(const Diagnostic& d) override {
        text += std::to_string(d.line) + ": " + d.what + "\n";
    }
    std::string text;
};

using testing::Text;

struct Built {
    Result result;
    Image image;
    std::string said;
};

// The options passed on are input 0, the base, the crops and the collector. The image is moved out
// of the result.
Built build(Text format, const std::string& text, std::uint32_t base,
            const std::vector<Span>& crops) {
    Said said;
    testing::Built built = testing::build(format, text, {0, base, crops, &said});
    return {built.result, std::move(built.image), said.text};
}

struct BuildCase {
    const char* name;
    Text format;
    std::string text;
    std::uint32_t base = 0;
    std::vector<Span> crops = {};
    std::vector<Stretch> stretches = {};
    std::optional<std::uint32_t> start = {};
    Result result = kOk;
    std::string said = "";
};

const BuildCase kBuildCases[] = {
    // A record that runs past its 64 KiB segment goes on at the segment's
    // start: the segment's base plus the offset modulo 64 KiB.
    {.name = "IntelSegmentOffsetsWrapInTheirSegment",
     .format = Text::Intel,
     .text = ":020000021000EC\n:02FFFF000102FD\n:00000001FF\n",
     .stretches = {{0x10000, {2}}, {0x1FFFF, {1}}}},
    {.name = "IntelSegmentWrapThroughTheCropAndBase",
     .format = Text::Intel,
     .text = ":020000021000EC\n:04FFFE0001020304F3\n",
     .base = 0x10000,
     .crops = {{0x10001, 0x1FFFE}},
     .stretches = {{1, {4}}, {0xFFFE, {1}}}},
    // Linear bases add without a wrap, as every 32-bit loader does.
    {.name = "IntelLinearOffsetsRunOn",
     .format = Text::Intel,
     .text = ":020000040001F9\n:02FFFF000102FD\n",
     .stretches = {{0x1FFFF, {1, 2}}}},
    {.name = "IntelWithoutABaseRunsOn",
     .format = Text::Intel,
     .text = ":02FFFF000102FD\n",
     .stretches = {{0xFFFF, {1, 2}}}},
    {.name = "IntelLinearAfterASegmentRunsOn",
     .format = Text::Intel,
     .text = ":020000021000EC\n:020000040001F9\n:02FFFF000102FD\n",
     .stretches = {{0x1FFFF, {1, 2}}}},
    {.name = "IntelLinearFlashWithStart",
     .format = Text::Intel,
     .text = ":020000040800F2\n:0400000001020304F2\n:040000050800019559\n:00000001FF\n",
     .stretches = {{0x08000000, {1, 2, 3, 4}}},
     .start = 0x08000195},
    {.name = "IntelSegmentStartIsCsTimes16PlusIp",
     .format = Text::Intel,
     .text = ":040000031000234581\n:00000001FF\n",
     .start = 0x12345},
    {.name = "IntelStartOfZeroCounts",
     .format = Text::Intel,
     .text = ":0400000500000000F7\n",
     .start = 0},
    {.name = "IntelTheLastStartStands",
     .format = Text::Intel,
     .text = ":0400000500000001F6\n:0400000500000002F5\n",
     .start = 2},
    {.name = "IntelShortStartRecordSaysNothing", .format = Text::Intel, .text = ":02000005000F9\n"},
    {.name = "IntelAtTheTop",
     .format = Text::Intel,
     .text = ":02000004FFFFFC\n:01FFFF00AB56\n",
     .stretches = {{0xFFFFFFFF, {0xAB}}}},
    {.name = "IntelPastTheTop",
     .format = Text::Intel,
     .text = ":02000004FFFFFC\n:02FFFF00ABCD88\n",
     .result = kAddressError,
     .said = "2: record at 0xFFFFFFFF runs past 0xFFFFFFFF\n"},
    {.name = "IntelBaseTakenOffDataAndStart",
     .format = Text::Intel,
     .text = ":020000040800F2\n:0400000001020304F2\n:040000050800019559\n",
     .base = 0x08000000,
     .stretches = {{0, {1, 2, 3, 4}}},
     .start = 0x195},
    {.name = "IntelBelowTheBase",
     .format = Text::Intel,
     .text = ":0400000001020304F2\n",
     .base = 0x100,
     .result = kAddressError,
     .said = "1: record at 0x0 lies below the base 0x100\n"},
    {.name = "IntelStartBelowTheBase",
     .format = Text::Intel,
     .text = ":0400000500000010E7\n",
     .base = 0x100,
     .result = kAddressError,
     .said = "1: start address 0x10 lies below the base 0x100\n"},
    {.name = "IntelCropBeforeTheBase",
     .format = Text::Intel,
     .text = ":0400000001020304F2\n:020000040800F2\n:0400000001020304F2\n",
     .base = 0x08000000,
     .crops = {{0x08000001, 0x08000002}},
     .stretches = {{1, {2, 3}}}},
    {.name = "IntelCropsKeepOnlyWhatIsInside",
     .format = Text::Intel,
     .text = ":0400000001020304F2\n:020000041000EA\n:0100000055AA\n",
     .crops = {{0x2, 0x0FFFFFFF}, {0, 0}},
     .stretches = {{0, {1}}, {2, {3, 4}}}},
    {.name = "IntelEmptyRecordBelowTheBasePutsNothing",
     .format = Text::Intel,
     .text = ":00000000\n",
     .base = 0x100},
    {.name = "MotorolaS1S2S3",
     .format = Text::Motorola,
     .text = "S1041234AA0B\nS205FFFFFF55A8\nS30608000000AA47\nS9030000FC\n",
     .stretches = {{0x1234, {0xAA}}, {0xFFFFFF, {0x55}}, {0x08000000, {0xAA}}}},
    {.name = "MotorolaS7Start",
     .format = Text::Motorola,
     .text = "S30608000000AA47\nS705080001955C\n",
     .stretches = {{0x08000000, {0xAA}}},
     .start = 0x08000195},
    {.name = "MotorolaS9AndS8Starts",
     .format = Text::Motorola,
     .text = "S9031234B6\nS8041234565F\n",
     .start = 0x123456},
    {.name = "MotorolaTerminatorAtZeroIsNoStart",
     .format = Text::Motorola,
     .text = "S1041234AA0B\nS9030000FC\nS804000000FB\nS70500000000FA\n",
     .stretches = {{0x1234, {0xAA}}}},
    {.name = "MotorolaBareTerminatorSaysNothing", .format = Text::Motorola, .text = "S9\nS80412\n"},
    {.name = "MotorolaStartAboveTheBase",
     .format = Text::Motorola,
     .text = "S30608000000AA47\nS705080001955C\n",
     .base = 0x08000000,
     .stretches = {{0, {0xAA}}},
     .start = 0x195},
    {.name = "MotorolaBaseAndCrop",
     .format = Text::Motorola,
     .text = "S30908000000010203049B\n",
     .base = 0x08000000,
     .crops = {{0x08000002, 0xFFFFFFFF}},
     .stretches = {{2, {3, 4}}}},
    {.name = "MotorolaBelowTheBase",
     .format = Text::Motorola,
     .text = "S1041234AA0B\n",
     .base = 0x2000,
     .result = kAddressError,
     .said = "1: record at 0x1234 lies below the base 0x2000\n"},
    {.name = "BinaryAtItsBase",
     .format = Text::Binary,
     .text = std::string("\x01\x02\x03", 3),
     .base = 0x08000000,
     .stretches = {{0x08000000, {1, 2, 3}}}},
    {.name = "BinaryCropTakesOffsets",
     .format = Text::Binary,
     .text = std::string("\x01\x02\x03", 3),
     .base = 0x08000000,
     .crops = {{1, 1}},
     .stretches = {{0x08000001, {2}}}},
    {.name = "BinaryPastTheTop",
     .format = Text::Binary,
     .text = std::string("\x01\x02\x03", 3),
     .base = 0xFFFFFFFE,
     .result = kAddressError,
     .said = "0: its bytes from offset 0x2 on lie past 0xFFFFFFFF\n"},
    {.name = "BinaryPastTheTopOnlyWhereTheCropKeeps",
     .format = Text::Binary,
     .text = std::string("\x01\x02\x03\x04", 4),
     .base = 0xFFFFFFFE,
     .crops = {{0, 0}, {3, 3}},
     .result = kAddressError,
     .said = "0: its bytes from offset 0x3 on lie past 0xFFFFFFFF\n"},
    {.name = "BinaryCroppedBelowTheTop",
     .format = Text::Binary,
     .text = std::string("\x01\x02\x03\x04", 4),
     .base = 0xFFFFFFFE,
     .crops = {{1, 1}},
     .stretches = {{0xFFFFFFFF, {2}}}},
    {.name = "BinaryUpToTheTop",
     .format = Text::Binary,
     .text = std::string("\x01\x02", 2),
     .base = 0xFFFFFFFE,
     .stretches = {{0xFFFFFFFE, {1, 2}}}},
};

class BuildCases : public ::testing::TestWithParam<BuildCase> {};

// The diagnostics are compared even when the build fails, but the image and the start are compared
// only when it succeeds.
TEST_P(BuildCases, Build) {
    const BuildCase& c = GetParam();
    const Built built = build(c.format, c.text, c.base, c.crops);
    EXPECT_EQ(built.result, c.result);
    EXPECT_EQ(built.said, c.said);
    if (c.result != kOk) return;
    EXPECT_EQ(stretchesOf(built.image), c.stretches);
    EXPECT_EQ(built.image.start(), c.start);
}

INSTANTIATE_TEST_SUITE_P(Inputs, BuildCases, ::testing::ValuesIn(kBuildCases), testing::rowName);

// Two inputs into one image: the second's address records do not carry over
// from the first, and the first input's start address stands.
TEST(ImageBuilder, EachInputsAddressRecordsApplyToItAlone) {
    // Both reads write into this one image, and each read passes its own input number.
    Image image;
    // Each read uses base 0, no crops and no diagnostics collector.
    const auto read = [&](const std::string& text, std::uint32_t file) {
        EXPECT_EQ(testing::buildInto(image, Text::Intel, text, {file, 0, {}, nullptr}), kOk);
    };
    read(":020000040800F2\n:0100000011EE\n:040000050800019559\n", 0);
    // This input puts 0x22 at address 0 because the first input's base does not carry over. Its
    // own start record does not replace the start from input 0.
    read(":0100000022DD\n:040000050000001CDF\n", 1);
    EXPECT_EQ(stretchesOf(image), (std::vector<Stretch>{{0, {0x22}}, {0x08000000, {0x11}}}));
    EXPECT_EQ(image.start(), 0x08000195u);
    EXPECT_EQ(image.originOf(0), (Origin{1, 1}));
    EXPECT_EQ(image.originOf(0x08000000), (Origin{0, 2}));
}

// The two records come from one input and differ only at address 1. The later line wins there,
// giving 0x11 then 0x99, and the conflict is marked as lying within one input.
TEST(ImageBuilder, OverlapsInsideOneInputAreToldWithBothLines) {
    const Built built = build(Text::Intel, ":0200000011223344\n:0100010099AA\n", 0, {});
    ASSERT_EQ(built.image.conflicts().size(), 1u);
    const Conflict& c = built.image.conflicts()[0];
    EXPECT_EQ(c.first, 1u);
    EXPECT_EQ(c.last, 1u);
    EXPECT_EQ(c.later, (Origin{0, 2}));
    EXPECT_EQ(c.earlier, (Origin{0, 1}));
    EXPECT_TRUE(c.withinInput());
    EXPECT_EQ(stretchesOf(built.image), (std::vector<Stretch>{{0, {0x11, 0x99}}}));
}

} // namespace
} // namespace pelrec
