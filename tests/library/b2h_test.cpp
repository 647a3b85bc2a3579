// SPDX-License-Identifier: MIT
#include "pelrec.h"
#include "testfiles.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace pelrec {
namespace {

using testing::convert;
using testing::patternBytes;

// Splits text at each "\r\n", so a final line end leaves no empty last line: "a\r\nb\r\n" gives
// "a" and "b", and a text without one gives itself whole.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t end = text.find("\r\n", begin);
        lines.push_back(text.substr(begin, end - begin));
        // With no further "\r\n", end is npos, so begin jumps to the end and stops the loop.
        begin = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

TEST(BinaryToHex, WritesFourBytesAsOneRecordBetweenSegmentAndEndRecords) {
    const auto outcome = convert(b2h, "\x01\x02\x03\x04", "256k");
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.output, ":020000020000FC\r\n:0400000001020304F2\r\n:00000001FF\r\n");
    EXPECT_EQ(outcome.console, "");
}

TEST(BinaryToHex, WritesAnEmptyInputAsTwoLines) {
    EXPECT_EQ(convert(b2h, "", "16k").output, ":020000020000FC\r\n:00000001FF\r\n");
}

// Record counts and addresses for sizes around the 32-byte and 64 KiB steps.
struct Shape {
    std::size_t size;
    // Only these prefixes are compared, so the data bytes and checksums of the data lines are not
    // checked here.
    std::vector<std::string> heads; // count, address and type of each line but the last
};

TEST(BinaryToHex, CutsRecordsAndSegmentsWhereTheyFall) {
    const Shape shapes[] = {
        {1, {":020000020000FC", ":01000000"}},
        {32, {":020000020000FC", ":20000000"}},
        {33, {":020000020000FC", ":20000000", ":01002000"}},
        {40, {":020000020000FC", ":20000000", ":08002000"}},
    };
    for (const auto& shape : shapes) {
        const auto lines = linesOf(convert(b2h, patternBytes(shape.size), "256k").output);
        // One more line than heads, for the end record.
        ASSERT_EQ(lines.size(), shape.heads.size() + 1) << shape.size;
        for (std::size_t i = 0; i < shape.heads.size(); ++i)
            EXPECT_EQ(lines[i].substr(0, shape.heads[i].size()), shape.heads[i]) << shape.size;
        EXPECT_EQ(lines.back(), ":00000001FF");
    }
}

TEST(BinaryToHex, StartsANewSegmentOnlyWhenDataFollowsTheBoundary) {
    // 65536 bytes make 2048 records of 32 bytes between the segment and end records, 2050 lines;
    // the last data record starts at 0xFFE0.
    const auto exact = linesOf(convert(b2h, patternBytes(65536), "64k").output);
    ASSERT_EQ(exact.size(), 2048u + 2);
    EXPECT_EQ(exact[2048].substr(0, 9), ":20FFE000");
    EXPECT_EQ(exact[2049], ":00000001FF");

    // 32 bytes past 64 KiB add a second segment record (0x1000, that is 0x10000 bytes) and one
    // data record: 2052 lines.
    const auto over = linesOf(convert(b2h, patternBytes(65568), "128k").output);
    ASSERT_EQ(over.size(), 2048u + 4);
    EXPECT_EQ(over[2049], ":020000021000EC");
    EXPECT_EQ(over[2050].substr(0, 9), ":20000000");
    EXPECT_EQ(over[2051], ":00000001FF");
}

TEST(BinaryToHex, UsesSegmentsUpToF000ForAOneMebibyteImage) {
    const std::string text = convert(b2h, patternBytes(0x100000), "1024k").output;
    EXPECT_NE(text.find(":02000002F0000C\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 13), ":00000001FF\r\n");
    // A full record of 32 bytes is 1 + 2 + 4 + 2 + 64 + 2 = 75 characters.
    for (const auto& line : linesOf(text)) ASSERT_LE(line.size(), 75u);
}

TEST(BinaryToHex, RefusesAnInputLargerThanTheRomAndMakesNoOutput) {
    // One byte past 16k (16384) fails with result 2 and creates no output file.
    const auto over = convert(b2h, patternBytes(16385), "16k");
    EXPECT_EQ(over.result, 2);
    EXPECT_EQ(over.console, "File size error.\n");
    EXPECT_FALSE(over.outputExists);

    EXPECT_EQ(convert(b2h, patternBytes(16384), "16k").result, 0);
    EXPECT_EQ(convert(b2h, patternBytes(0x100001), "no such size").result, 2);
}

} // namespace
} // namespace pelrec
