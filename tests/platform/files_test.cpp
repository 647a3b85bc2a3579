// SPDX-License-Identifier: MIT
#include "formats/linereader.h"
#include "platform/files.h"
#include "rows.h"
#include "signalstate.h"
#include "streams.h"
#include "unprivileged.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace pelrec {
namespace {

// Reserves room for the text, copies into it and commits up to the end pointer that copy returns,
// so exactly text.size() bytes are committed.
void writeText(OutFile& out, const std::string& text) {
    out.commit(std::copy(text.begin(), text.end(), out.reserve(text.size())));
}

TEST(OutFile, LineEndIsCrLfInTextModeAndLfInBinaryMode) {
    const auto twoLines = [](OutFile& out) {
        for (const char* text : {"a", "b"}) {
            writeText(out, text);
            // Reserves kMaxLineEnd, enough for any mode's line end; lineEnd writes CR LF or LF and
            // returns the pointer just past it.
            out.commit(out.lineEnd(out.reserve(OutFile::kMaxLineEnd)));
        }
    };
    EXPECT_EQ(testing::writtenTo(OutputMode::Text, twoLines), "a\r\nb\r\n");
    EXPECT_EQ(testing::writtenTo(OutputMode::Binary, twoLines), "a\nb\n");
}

// Thirty 3000-byte texts (90000 bytes) cross buffer flushes. A 300000-byte block and a small one
// must then follow them in order.
TEST(OutFile, KeepsEveryByteAcrossBufferFlushesAndLargeBlocks) {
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

// /dev/full opens, but every write to it fails. The buffered text only meets that failure when it
// is flushed, so close must report false.
TEST(OutFile, ReportsAFullDevice) {
    OutFile out(FileDescriptor(::open("/dev/full", O_WRONLY)), OutputMode::Binary);
    writeText(out, "anything");
    EXPECT_FALSE(out.close());
}

// A caller of the library that handles SIGPIPE itself, and may have it blocked
// and pending before the call.
struct CallerSignals {
    const char* name;
    bool blocked;
    bool pending;
};

using testing::operator<<;

// Set only by the caller's handler; volatile sig_atomic_t is the type a handler may write.
volatile sig_atomic_t handled = 0;

class WritingToAPipeWithoutReader : public ::testing::TestWithParam<CallerSignals> {};

// The write fails; the caller's handler does not run, and its mask, handler and
// pending signals are as it left them.
TEST_P(WritingToAPipeWithoutReader, FailsAndLeavesTheCallersSignalsAsTheyWere) {
    const CallerSignals caller = GetParam();
    // Runs in a child so signal changes never reach the test process. The child returns a bit set:
    // 1 if close succeeded, 2 if the handler ran, 4 if the signal state changed, 8 if pipe failed.
    const int failed = testing::inForkedChild([caller] {
        struct sigaction action {};
        // Installing a handler replaces the default action for SIGPIPE, which ends the process.
        action.sa_handler = [](int) { handled = 1; };
        ::sigaction(SIGPIPE, &action, nullptr);
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        if (caller.blocked) ::pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        // Raised while blocked, the signal stays pending across the write.
        if (caller.pending) ::raise(SIGPIPE);
        // A snapshot of mask, handler and pending set, compared after the write.
        const std::string before = testing::writeSignalState();
        int ends[2];
        if (::pipe(ends) != 0) return 8;
        ::close(ends[0]);
        bool closed = true;
        {
            OutFile out(FileDescriptor(ends[1]), OutputMode::Binary);
            writeText(out, "lost");
            closed = out.close();
        }
        return (closed ? 1 : 0) | (handled ? 2 : 0) |
               (testing::writeSignalState() == before ? 0 : 4);
    });
    EXPECT_EQ(failed & 1, 0) << "the write did not fail";
    EXPECT_EQ(failed & 2, 0) << "the caller's handler ran";
    EXPECT_EQ(failed & 4, 0) << "the caller's signals changed";
    EXPECT_NE(failed, testing::kDidNotExit);
}

const CallerSignals kCallerSignals[] = {
    {"Unblocked", false, false},
    {"Blocked", true, false},
    {"BlockedAndPending", true, true},
};

INSTANTIATE_TEST_SUITE_P(Callers, WritingToAPipeWithoutReader, ::testing::ValuesIn(kCallerSignals),
                         testing::rowName);

// The pieces a LineReader delivers: each piece's text, and what the rest of its
// line shows to the record readers.
struct Delivered {
    std::vector<std::string> pieces;
    std::vector<std::string> lines;
};

// piece.length covers the piece's own bytes; lineLength covers what the record readers see of its
// line from the piece's start.
Delivered readPieces(const std::string& bytes, InputMode mode) {
    Delivered delivered;
    testing::readFrom(bytes, mode, [&](InFile& in) {
        LineReader reader(in);
        LinePiece piece;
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

// A 353-character line comes as 253 characters that see all 353, then "more\n", which sees 100. A
// line of exactly 253 leaves its LF as a piece of its own with an empty line.
TEST(LineReader, CutsLongLinesInto253CharacterReadsThatSeeTheWholeRestOfTheLine) {
    const std::string line(253, 'a'), more(100, 'b');
    const Delivered d = readPieces(line + more + "\n" + line + "\nz", InputMode::Binary);
    EXPECT_EQ(d.pieces, (Pieces{line, more + "\n", line, "\n", "z"}));
    EXPECT_EQ(d.lines, (Pieces{line + more, more, line, "", "z"}));
}

// 5000 characters without an LF give 19 reads of 253 (4807) and a last piece of 193. The first
// piece sees only kLookAhead characters, not 5000.
TEST(LineReader, LooksAheadNoFartherThanAnyRecordFieldCanReach) {
    const std::string endless(5000, '7');
    const Delivered d = readPieces(endless, InputMode::Binary);
    ASSERT_EQ(d.pieces.size(), 20u); // 19 whole reads and the rest
    EXPECT_EQ(d.pieces.back().size(), 5000u - 19 * 253);
    EXPECT_EQ(d.lines.front().size(), LineReader::kLookAhead);
    EXPECT_EQ(d.lines.back(), d.pieces.back());
}

// The CRs vanish, so "\r\r" forms no line. The Ctrl-Z ends the input, so "d\n" is never delivered.
TEST(LineReader, TextModeDropsEveryCrAndEndsAtTheFirstCtrlZ) {
    const Delivered d = readPieces("a\rb\r\n\r\rc\r\n\x1A"
                                   "d\n",
                                   InputMode::Text);
    EXPECT_EQ(d.pieces, (Pieces{"ab\n", "c\n"}));
}

TEST(LineReader, TextModeReadsACrOnlyFileAsOneLongLine) {
    std::string bytes;
    // 100 records of 13 make 1300 characters: five reads of 253 (1265) and 35 left over.
    for (int i = 0; i < 100; ++i) bytes += ":0100000055AA\r"; // 13 characters once the CR is gone
    const Delivered d = readPieces(bytes, InputMode::Text);
    std::vector<std::size_t> sizes;
    for (const auto& piece : d.pieces) sizes.push_back(piece.size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{253, 253, 253, 253, 253, 35}));
    EXPECT_EQ(d.pieces[1].substr(0, 7), "00055AA"); // the second read starts inside a record
}

// Inner CRs stay. The CR just before an LF is left out of the line, while a final CR with no LF
// after it stays.
TEST(LineReader, BinaryModeKeepsCrsButACrBeforeTheLfEndsTheLine) {
    const Delivered d = readPieces("a\rb\r\nc\r", InputMode::Binary);
    EXPECT_EQ(d.pieces, (Pieces{"a\rb\r\n", "c\r"}));
    EXPECT_EQ(d.lines, (Pieces{"a\rb", "c\r"}));
}

} // namespace
} // namespace pelrec
