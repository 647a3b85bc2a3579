// SPDX-License-Identifier: MIT
#include "linereader.h"

#include <algorithm>
#include <cstring>

namespace pelrec {

// Text input has already dropped every CR, so only binary input needs a CR before the LF cut from
// the line's length.
LineReader::LineReader(InFile& in)
    : in_(in), crEndsLine_(in.mode() == InputMode::Binary), buffer_(new char[kCapacity]) {}

void LineReader::fill() {
    // Unread bytes move to the buffer's front, then blocks are read until kLookAhead bytes wait or
    // the input ends.
    if (inputEnded_ || end_ - begin_ >= kLookAhead) return;
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    while (end_ < kLookAhead) {
        const std::size_t got = in_.read(buffer_.get() + end_, kBlockSize);
        if (got == 0) {
            inputEnded_ = true;
            return;
        }
        end_ += got;
    }
}

bool LineReader::next(Piece& piece) {
    fill();
    const std::size_t available = end_ - begin_;
    if (available == 0) return false;

    const char* text = buffer_.get() + begin_;
    // An LF is sought only within kLookAhead bytes; a longer line gets the whole window as its
    // lineLength.
    const std::size_t window = std::min(available, kLookAhead);
    const char* lf = static_cast<const char*>(std::memchr(text, '\n', window));
    std::size_t lineLength = lf ? static_cast<std::size_t>(lf - text) : window;
    if (lf && crEndsLine_ && lineLength > 0 && text[lineLength - 1] == '\r') --lineLength;

    piece.text = text;
    // A piece ends after its LF when that lies within kReadSize bytes, otherwise it is kReadSize
    // bytes (fewer at the end), so a long line comes in several pieces and only its first has
    // startsLine set.
    piece.length = (lf && lf - text < static_cast<std::ptrdiff_t>(kReadSize))
                       ? static_cast<std::size_t>(lf - text) + 1
                       : std::min(available, kReadSize);
    piece.lineLength = lineLength;
    piece.line = line_;
    piece.startsLine = atLineStart_;
    atLineStart_ = text[piece.length - 1] == '\n';
    if (atLineStart_) ++line_;
    begin_ += piece.length;
    return true;
}

} // namespace pelrec
