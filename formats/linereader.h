// SPDX-License-Identifier: MIT
// Bounded line reading shared by the three readers of text.
//
// Each read delivers at most 253 characters and stops after a LF, so a longer
// line arrives as several pieces and a record may start only where a piece does.
// A record longer than one read still takes its fields from the rest of its own
// line, so every piece also shows what follows it up to the line's end.
//
// Given a sink, the reader also tells it what the line ends hide: a CR alone,
// which ends no line, so that what follows it is read as the same line, and
// text after the Ctrl-Z that ends a text-mode input, which is not read. A run
// of Ctrl-Z at the very end (padding) ends the input in either mode, untold.
#ifndef PELREC_LINEREADER_H
#define PELREC_LINEREADER_H

#include "formats/diagnostics.h"
#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pelrec {

struct LinePiece {
    const char* text;   // first character of the piece
    std::size_t length; // characters this read delivered, LF included
    // Characters from text up to the end of its line (LF excluded), capped at
    // LineReader::kLookAhead: no record field reaches that far.
    std::size_t lineLength;
    std::size_t line; // number of the input line the piece belongs to, from 1
    bool startsLine;  // false for the later pieces of a line longer than one read
    // Given a sink: a CR that ends no line lies in the line within the
    // look-ahead, so that what follows it is told as that, not as more text
    // in its record.
    bool bareCr = false;

    bool has(std::size_t position) const { return position < lineLength; }
};

class LineReader {
  public:
    static constexpr std::size_t kReadSize = 253;
    // The farthest field any record can ask for is the last data pair of count
    // 408 (the largest pair value), ending at position 824.
    static constexpr std::size_t kLookAhead = 1024;

    // In binary mode a CR right before the LF belongs to the line end; text mode
    // has dropped every CR already.
    explicit LineReader(InFile& in, Diagnostics* sink = nullptr);

    // The next piece; false at the end of the input. The piece's text lies in the
    // reader's buffer and stays valid until the next call.
    bool next(LinePiece& piece);
    // Whether the input failed to read; its end is not a failure.
    bool failed() const { return in_.failed(); }

  private:
    // Input arrives in whole blocks (kBlockSize).
    static constexpr std::size_t kCapacity = kBlockSize + kLookAhead;
    void fill(); // keeps at least kLookAhead characters ahead unless the input ends
    bool atPadding(const char* text, std::size_t available) const;
    void followCtrlZRun();
    // Whether a CR that ends no line lies in the first n characters of the piece.
    bool bareCrIn(const LinePiece& piece, std::size_t n) const;
    void tellBareCr(const LinePiece& piece);
    void tellEnd();

    InFile& in_;
    bool crEndsLine_;
    std::unique_ptr<char[]> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool inputEnded_ = false;
    std::size_t line_ = 1;
    bool atLineStart_ = true;
    Diagnostics* sink_;
    std::uint64_t delivered_ = 0; // characters of the pieces before this one
    bool crTold_ = false;         // a bare CR is told once: the rest is one line anyway
    bool endTold_ = false;
};

} // namespace pelrec

#endif
