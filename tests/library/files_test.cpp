/*
 * Checks the library's output and input layers against plain references. The hex formatters,
 * writeHexBytes and writeHexPairs are compared with what snprintf's "%0*X" prints, and the byte
 * sums they return are compared with sums taken directly. OutFile's line ends, its buffering
 * across large writes and its reporting of a full device are checked through testing::writtenTo.
 * LineReader is driven by readPieces, which records both the text of each read and the view of the
 * rest of its line that the record readers get.
 */
#include "files.h"
#include "hexpair.h"
#include "linereader.h"
#include "streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace pelrec {
namespace {

// The formatter writes into the buffer and returns a pointer past its last digit, so the string
// spans exactly the digits written. Sixteen bytes hold the eight digits of 0xFFFFFFFF with room to
// spare.
std::string formatted(char* (*format)(char*, unsigned, int), unsigned value, int width) {
    char text[16];
    return std::string(text, format(text, value, width));
}

std::string printed(unsigned value, int width) {
    char text[16];
    // "%0*X" pads with zeros up to the width but never cuts, so 0x1234567 at width 4 prints all
    // seven digits.
    std::snprintf(text, sizeof text, "%0*X", width, value);
    return text;
}

TEST(FormatHex, PrintsWhatPrintfWouldForEveryWidthAndValue) {
    // These values sit where the digit count changes (0xFFFFF to 0x100000, 0x1234567 to
    // 0x10000000) and at the 32-bit maximum; the loop adds every value below 0x11000.
    std::vector<unsigned> values = {0xFFFFF, 0x100000, 0x1234567, 0x10000000, 0xFFFFFFFF};
    for (unsigned v = 0; v < 0x11000; ++v) values.push_back(v);
    for (int width : {1, 2, 4, 6, 8}) {
        for (unsigned v : values) {
            ASSERT_EQ(formatted(formatHex, v, width), printed(v, width)) << v << " width " << width;
            ASSERT_EQ(formatted(formatHexDigits, v, width), printed(v, width)) << v;
        }
    }
}

TEST(FormatHex, PairFastPathMatchesPrintfUpToTheLargestPair) {
    // 408 is 0x198, which is what the pair "OO" reads as in the conversion tests, so the last
    // values need three digits at width 2.
    for (unsigned v = 0; v <= 408; ++v) {
        char text[16];
        EXPECT_EQ(std::string(text, formatHex2(text, v)), printed(v, 2));
    }
}

TEST(WriteHexBytes, WritesEveryByteAtEveryPositionAsPrintfWouldAndSumsThem) {
    std::vector<unsigned char> bytes;
    for (int repeat = 0; repeat < 3; ++repeat)
        for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<unsigned char>(b * 7 + repeat));
    // Lengths around multiples of 16 and starts from 0 to 15 move the run across every alignment;
    // n = 0 must write nothing and sum to 0.
    for (int n : {0, 1, 15, 16, 17, 31, 32, 33, 255}) {
        for (int start = 0; start < 16; ++start) {
            int sum = 0;
            const std::string written = testing::writtenTo(OutputMode::Binary, [&](OutFile& out) {
                sum = writeHexBytes(out, bytes.data() + start, n);
            });
            std::string expected;
            int expectedSum = 0;
            for (int i = start; i < start + n; ++i) {
                expected += printed(bytes[static_cast<std::size_t>(i)], 2);
                expectedSum += bytes[static_cast<std::size_t>(i)];
            }
            ASSERT_EQ(written, expected) << n << " from " << start;
            ASSERT_EQ(sum, expectedSum) << n << " from " << start;
        }
    }
}

TEST(WriteHexPairs, WritesAndSumsThePairsValuesAsPrintfWould) {
    const std::vector<std::string> runs = testing::pairRunsWithEveryCharacterAnywhere();
    std::vector<int> sums, expectedSums;
    const std::string written = testing::writtenTo(OutputMode::Binary, [&](OutFile& out) {
        for (const std::string& run : runs)
            sums.push_back(writeHexPairs(out, run.data(), static_cast<int>(run.size() / 2)));
    });
    std::string expected;
    for (const std::string& run : runs) {
        expectedSums.push_back(0);
        for (std::size_t at = 0; at < run.size(); at += 2) {
            // The expectation is built with hexbyte itself, so pairs holding non-hex characters
            // are held to whatever value hexbyte gives them, printed with all their digits when
            // above 255.
            const int value = hexbyte(run[at], run[at + 1]);
            expected += printed(static_cast<unsigned>(value), 2);
            expectedSums.back() += value;
        }
    }
    ASSERT_EQ(sums, expectedSums);
    ASSERT_EQ(written, expected);
}

void writeText(OutFile& out, const std::string& text) {
    // reserve hands out room for at least text.size() characters, and commit takes the pointer
    // just past the last character written, which std::copy returns.
    out.commit(std::copy(text.begin(), text.end(), out.reserve(text.size())));
}

TEST(OutFile, LineEndIsCrLfInTextModeAndLfInBinaryMode) {
    const auto twoLines = [](OutFile& out) {
        for (const char* text : {"a", "b"}) {
            writeText(out, text);
            // Room for kMaxLineEnd characters is reserved so that lineEnd can write either CRLF or
            // LF and return the end of what it wrote.
            out.commit(out.lineEnd(out.reserve(OutFile::kMaxLineEnd)));
        }
    };
    EXPECT_EQ(testing::writtenTo(OutputMode::Text, twoLines), "a\r\nb\r\n");
    EXPECT_EQ(testing::writtenTo(OutputMode::Binary, twoLines), "a\nb\n");
}

TEST(OutFile, KeepsEveryByteAcrossBufferFlushesAndLargeBlocks) {
    // Thirty 3000-byte writes (90000 bytes) pass through the buffer in reserve/commit steps; the
    // 300000-byte write then goes through write, and the small block after it checks that ordering
    // is kept.
    const std::string small = testing::patternBytes(3000), large = testing::patternBytes(300000);
    const std::string written = testing::writtenTo(OutputMode::Binary, [&](OutFile& out) {
        for (int i = 0; i < 30; ++i) writeText(out, small);
        out.write(large.data(), large.size());
        out.write(small.data(), small.size());
    });
    std::string expected;
    for (int i = 0; i < 30; ++i) expected += small;
    EXPECT_EQ(written, expected + large + small);
}

TEST(OutFile, ReportsAFullDevice) {
    // Opening /dev/full succeeds, but every write to it fails, so the test reads the failure from
    // the result of close.
    OutFile out(FileDescriptor(::open("/dev/full", O_WRONLY)), OutputMode::Binary);
    writeText(out, "anything");
    EXPECT_FALSE(out.close());
}

// The pieces a LineReader delivers: each piece's text, and what the rest of its
// line shows to the record readers.
struct Delivered {
    // Each read's own text, including the LF when the read reaches it.
    std::vector<std::string> pieces;
    // From each read's start to its line's end, without the LF and without a CR just before it,
    // and no longer than kLookAhead.
    std::vector<std::string> lines;
};

Delivered readPieces(const std::string& bytes, InputMode mode) {
    Delivered delivered;
    testing::readFrom(bytes, mode, [&](InFile& in) {
        // The second argument is true only in binary mode, where CRs are kept.
        LineReader reader(in, mode == InputMode::Binary);
        Piece piece;
        while (reader.next(piece)) {
            delivered.pieces.emplace_back(piece.text, piece.length);
            delivered.lines.emplace_back(piece.text, piece.lineLength);
        }
    });
    return delivered;
}

using Pieces = std::vector<std::string>;

TEST(LineReader, DeliversLinesWithTheirLfAndALastLineWithout) {
    const Delivered d = readPieces("ab\n\ncd", InputMode::Binary);
    EXPECT_EQ(d.pieces, (Pieces{"ab\n", "\n", "cd"}));
    EXPECT_EQ(d.lines, (Pieces{"ab", "", "cd"}));
}

TEST(LineReader, CutsLongLinesInto253CharacterReadsThatSeeTheWholeRestOfTheLine) {
    const std::string line(253, 'a'), more(100, 'b');
    // The first line is 353 characters, so it arrives as a 253-character read and then the other
    // 100 with the LF; the second line is exactly 253, so its LF comes alone.
    const Delivered d = readPieces(line + more + "\n" + line + "\nz", InputMode::Binary);
    EXPECT_EQ(d.pieces, (Pieces{line, more + "\n", line, "\n", "z"}));
    EXPECT_EQ(d.lines, (Pieces{line + more, more, line, "", "z"}));
}

TEST(LineReader, LooksAheadNoFartherThanAnyRecordFieldCanReach) {
    const std::string endless(5000, '7');
    const Delivered d = readPieces(endless, InputMode::Binary);
    // 19 reads of 253 characters take 4807, which leaves 193 for the last.
    ASSERT_EQ(d.pieces.size(), 20u); // 19 whole reads and the rest
    EXPECT_EQ(d.pieces.back().size(), 5000u - 19 * 253);
    // The first read's view of its line stops at kLookAhead characters instead of running on to
    // the 5000th.
    EXPECT_EQ(d.lines.front().size(), LineReader::kLookAhead);
    EXPECT_EQ(d.lines.back(), d.pieces.back());
}

TEST(LineReader, TextModeDropsEveryCrAndEndsAtTheFirstCtrlZ) {
    // The literal is split after \x1A because a following "d" would otherwise be read as part of
    // the hex escape. "a\rb\r\n" gives "ab\n", "\r\rc\r\n" gives "c\n", and "d\n" after the Ctrl-Z
    // is never delivered.
    const Delivered d = readPieces("a\rb\r\n\r\rc\r\n\x1A"
                                   "d\n",
                                   InputMode::Text);
    EXPECT_EQ(d.pieces, (Pieces{"ab\n", "c\n"}));
}

TEST(LineReader, TextModeReadsACrOnlyFileAsOneLongLine) {
    std::string bytes;
    for (int i = 0; i < 100; ++i) bytes += ":0100000055AA\r"; // 13 characters once the CR is gone
    const Delivered d = readPieces(bytes, InputMode::Text);
    std::vector<std::size_t> sizes;
    for (const auto& piece : d.pieces) sizes.push_back(piece.size());
    // 100 records of 14 bytes lose their CRs to leave 1300 characters on one line: five reads of
    // 253 make 1265, and 35 remain.
    EXPECT_EQ(sizes, (std::vector<std::size_t>{253, 253, 253, 253, 253, 35}));
    // 253 is 19 × 13 + 6, so the second read starts six characters into the twentieth record.
    EXPECT_EQ(d.pieces[1].substr(0, 7), "00055AA"); // the second read starts inside a record
}

TEST(LineReader, BinaryModeKeepsCrsButACrBeforeTheLfEndsTheLine) {
    const Delivered d = readPieces("a\rb\r\nc\r", InputMode::Binary);
    EXPECT_EQ(d.pieces, (Pieces{"a\rb\r\n", "c\r"}));
    // The first line's view drops only the CR just before the LF and keeps the inner one; the last
    // line has no LF, so its CR stays in both.
    EXPECT_EQ(d.lines, (Pieces{"a\rb", "c\r"}));
}

} // namespace
} // namespace pelrec
