// SPDX-License-Identifier: MIT
// An image as memory words of 1, 2, 4 or 8 bytes, for the formats that count
// their addresses in words (Verilog memories, MIF, COE): word w holds the bytes
// at w * width up to w * width + width - 1, its first byte the most significant
// one (big-endian) or the least (little-endian).
#ifndef PELREC_IMAGE_WORDS_H
#define PELREC_IMAGE_WORDS_H

#include "image/image.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pelrec {

enum class WordOrder { Big, Little };

struct WordShape {
    int width = 1; // bytes: 1, 2, 4 or 8
    WordOrder order = WordOrder::Big;
};

// Consecutive words, first to last, that hold at least one byte of the image;
// a word-sized gap or more parts two runs.
struct WordRun {
    std::uint64_t first;
    std::uint64_t last;
};
std::vector<WordRun> wordRuns(const Image& image, int width);

// Words read in address order, gaps as fill; counts the words that were only
// partly there, so that the writer can say the fill went into them.
class WordCursor {
  public:
    WordCursor(const Image& image, WordShape shape, unsigned char fill);
    // Word w's value; w must not be less than the word asked for last.
    std::uint64_t word(std::uint64_t w);
    std::uint64_t partial() const { return partial_; }
    std::optional<std::uint64_t> firstPartial() const { return firstPartial_; }

  private:
    const std::vector<Range>& ranges_;
    WordShape shape_;
    unsigned char fill_;
    std::size_t next_ = 0; // the first range that may still hold bytes of a word asked for
    std::uint64_t partial_ = 0;
    std::optional<std::uint64_t> firstPartial_;
};

// A word's 2 * width hex digits, upper case, at p; returns the end.
char* formatWord(char* p, std::uint64_t value, int width);

} // namespace pelrec

#endif
