// SPDX-License-Identifier: MIT
#include "formats/linereader.h"

#include <algorithm>
#include <cstring>

namespace pelrec {

LineReader::LineReader(InFile& in, Diagnostics* sink)
    : in_(in), crEndsLine_(in.mode() == InputMode::Binary), buffer_(new char[kCapacity]),
      sink_(sink) {}

void LineReader::fill() {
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

// A line of nothing but Ctrl-Z to the end of the input.
bool LineReader::atPadding(const char* text, std::size_t available) const {
    return atLineStart_ && inputEnded_ && text[0] == kCtrlZ &&
           std::all_of(text, text + available, [](char c) { return c == kCtrlZ; });
}

// A line that starts with a run of Ctrl-Z longer than the look-ahead may still
// be padding: the run is followed to its end. Whole reads of the run after the
// line's first read start no record and tell nothing, so they are dropped,
// which keeps every later read of the line where it was.
void LineReader::followCtrlZRun() {
    const auto allCtrlZ = [this] {
        return std::all_of(buffer_.get() + begin_, buffer_.get() + end_,
                           [](char c) { return c == kCtrlZ; });
    };
    while (!inputEnded_ && end_ - begin_ >= 2 * kReadSize && allCtrlZ()) {
        const std::size_t keep = begin_ + kReadSize;
        const std::size_t drop = (end_ - keep) / kReadSize * kReadSize;
        std::memmove(buffer_.get() + keep, buffer_.get() + keep + drop, end_ - keep - drop);
        end_ -= drop;
        delivered_ += drop;
        fill();
    }
}

bool LineReader::bareCrIn(const LinePiece& piece, std::size_t n) const {
    if (!crEndsLine_) {
        const std::uint64_t at = in_.firstBareCr();
        return at >= delivered_ && at < delivered_ + n;
    }
    // Binary mode keeps the CR in the line; one at the line's end ends nothing.
    const char* end = piece.text + std::min(n, piece.lineLength);
    for (const char* cr = piece.text;
         (cr = static_cast<const char*>(
              std::memchr(cr, '\r', static_cast<std::size_t>(end - cr)))) != nullptr;
         ++cr)
        if (cr + 1 < piece.text + piece.lineLength && cr[1] != '\r') return true;
    return false;
}

void LineReader::tellBareCr(const LinePiece& piece) {
    crTold_ = bareCrIn(piece, piece.length);
    if (crTold_)
        sink_->report({piece.line, Severity::Warning, Kind::LineEnd,
                       "CR without LF: what follows is read as part of this line"});
}

void LineReader::tellEnd() {
    if (endTold_) return;
    endTold_ = true;
    if (in_.textAfterCtrlZ())
        sink_->report({line_, Severity::Warning, Kind::AfterEnd,
                       "text after Ctrl-Z, which ends the file, is not read"});
}

bool LineReader::next(LinePiece& piece) {
    fill();
    if (sink_ != nullptr && atLineStart_ && begin_ < end_ && buffer_[begin_] == kCtrlZ)
        followCtrlZRun();
    const std::size_t available = end_ - begin_;
    const char* text = buffer_.get() + begin_;
    if (available == 0 || (sink_ != nullptr && atPadding(text, available))) {
        if (sink_ != nullptr) tellEnd();
        begin_ = end_;
        return false;
    }

    const std::size_t window = std::min(available, kLookAhead);
    const char* lf = static_cast<const char*>(std::memchr(text, '\n', window));
    std::size_t lineLength = lf ? static_cast<std::size_t>(lf - text) : window;
    if (lf && crEndsLine_ && lineLength > 0 && text[lineLength - 1] == '\r') --lineLength;

    piece.text = text;
    piece.length = (lf && lf - text < static_cast<std::ptrdiff_t>(kReadSize))
                       ? static_cast<std::size_t>(lf - text) + 1
                       : std::min(available, kReadSize);
    piece.lineLength = lineLength;
    piece.line = line_;
    piece.startsLine = atLineStart_;
    atLineStart_ = text[piece.length - 1] == '\n';
    if (atLineStart_) ++line_;
    piece.bareCr = sink_ != nullptr && piece.startsLine && bareCrIn(piece, lineLength);
    if (sink_ != nullptr && !crTold_) tellBareCr(piece);
    delivered_ += piece.length;
    begin_ += piece.length;
    return true;
}

} // namespace pelrec
