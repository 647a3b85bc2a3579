// SPDX-License-Identifier: MIT
#include "image/wordtokens.h"

#include "formats/hextext.h"

#include <cctype>

namespace pelrec {
namespace {

bool isBlank(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

} // namespace

// Rejects an empty or over-long string before reading it, then builds the value one digit at a
// time; "1F" gives 1 * 16 + 15 = 31.
std::optional<std::uint64_t> hexNumber(std::string_view digits, std::size_t most) {
    if (digits.empty() || digits.size() > most) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(hexdigit(c));
    }
    return value;
}

WordReader::WordReader(InFile& in, bool verilogComments)
    : in_(in), comments_(verilogComments), buffer_(new char[kBlockSize]) {}

// Refills only once the buffer is used up. The cast to unsigned char keeps a 0xFF byte apart from
// the -1 that means end of input.
int WordReader::peek() {
    if (at_ == end_) {
        end_ = in_.read(buffer_.get(), kBlockSize);
        at_ = 0;
        if (end_ == 0) return -1;
    }
    return static_cast<unsigned char>(buffer_[at_]);
}

int WordReader::get() {
    const int c = peek();
    if (c < 0) return c;
    ++at_;
    // line_ counts only characters that are consumed, so peeking never moves the line number on.
    if (c == '\n') ++line_;
    return c;
}

bool WordReader::next(Word& word) {
    for (;;) {
        int c = peek();
        if (c < 0) return false;
        if (isBlank(c)) {
            get();
            continue;
        }
        if (comments_ && c == '/') {
            get();
            const int second = peek();
            if (second == '/') {
                while ((c = get()) >= 0 && c != '\n') {
                }
                continue;
            }
            if (second == '*') {
                get();
                int previous = 0;
                while ((c = get()) >= 0 && !(previous == '*' && c == '/')) previous = c;
                continue;
            }
            // A lone slash is a word of its own, which no reader takes.
            word_[0] = '/';
            word = {std::string_view(word_, 1), line_, false};
            return true;
        }
        // The line is taken before the word is read, so a word is given the line it starts on.
        const std::size_t line = line_;
        std::size_t n = 0;
        bool cut = false;
        // With comments on, a slash ends a word, so "12//x" yields the word "12" and then a
        // comment.
        while ((c = peek()) >= 0 && !isBlank(c) && !(comments_ && c == '/')) {
            get();
            // Characters past kMaxWord are still consumed, so the next word starts after them.
            // They are only dropped from the text.
            if (n < kMaxWord)
                word_[n++] = static_cast<char>(c);
            else
                cut = true;
        }
        // The text points into word_, so it holds only until the next call to next.
        word = {std::string_view(word_, n), line, cut};
        return true;
    }
}

} // namespace pelrec
