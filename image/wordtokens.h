// SPDX-License-Identifier: MIT
// The words of a memory text (TI-TXT, Verilog's $readmemh): runs of characters
// between blanks and line ends, each with its line, read a block at a time.
// Verilog's comments, // to the line's end and /* to */, are passed over when
// asked for. A word longer than kMaxWord is delivered cut to that length and
// marked, so that a reader can call it damage without holding it whole.
#ifndef PELREC_IMAGE_WORDTOKENS_H
#define PELREC_IMAGE_WORDTOKENS_H

#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace pelrec {

struct Word {
    std::string_view text;
    std::size_t line; // from 1
    bool cut;         // longer than kMaxWord: only its start is in text
};

// The value of 1 to most hex digits; nothing for other text.
std::optional<std::uint64_t> hexNumber(std::string_view digits, std::size_t most);

class WordReader {
  public:
    static constexpr std::size_t kMaxWord = 64;

    WordReader(InFile& in, bool verilogComments);
    // The next word; false at the end of the input (or when a read failed).
    bool next(Word& word);
    bool failed() const { return in_.failed(); }

  private:
    int peek();
    int get();

    InFile& in_;
    bool comments_;
    std::unique_ptr<char[]> buffer_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    std::size_t line_ = 1;
    char word_[kMaxWord];
};

} // namespace pelrec

#endif
