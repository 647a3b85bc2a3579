// SPDX-License-Identifier: MIT
#include "image/words.h"

#include "formats/hextext.h"

namespace pelrec {

// Divides each range's first and last byte by the width and joins a range to the previous run when
// its first word is at most one past that run's last. For example, with width 4, ranges 0–5 and
// 9–12 give words 0–1 and 2–3, which join into one run. Ranges 0–3 and 8–11 give words 0 and 2,
// which stay apart.
std::vector<WordRun> wordRuns(const Image& image, int width) {
    std::vector<WordRun> runs;
    const auto w = static_cast<std::uint64_t>(width);
    for (const Range& r : image.ranges()) {
        const std::uint64_t first = r.first / w, last = r.last / w;
        if (!runs.empty() && first <= runs.back().last + 1)
            runs.back().last = last;
        else
            runs.push_back({first, last});
    }
    return runs;
}

WordCursor::WordCursor(const Image& image, WordShape shape, unsigned char fill)
    : ranges_(image.ranges()), shape_(shape), fill_(fill) {}

std::uint64_t WordCursor::word(std::uint64_t w) {
    const auto width = static_cast<std::uint64_t>(shape_.width);
    const std::uint64_t first = w * width, last = first + width - 1;
    while (next_ < ranges_.size() && ranges_[next_].last < first) ++next_;
    std::uint64_t value = 0;
    int present = 0;
    std::size_t r = next_;
    for (std::uint64_t a = first; a <= last; ++a) {
        while (r < ranges_.size() && ranges_[r].last < a) ++r;
        unsigned char byte = fill_;
        if (r < ranges_.size() && ranges_[r].first <= a) {
            byte = ranges_[r].data[a - ranges_[r].first];
            ++present;
        }
        const std::uint64_t i = a - first;
        // With width 4, byte i = 0 lands at shift 24 for big-endian and at shift 0 for
        // little-endian.
        const std::uint64_t shift = shape_.order == WordOrder::Big ? 8 * (width - 1 - i) : 8 * i;
        value |= std::uint64_t{byte} << shift;
    }
    // A word with none of its bytes present is pure fill and is not counted. Only a word that
    // mixes image bytes with fill is counted.
    if (present != 0 && present != shape_.width) {
        ++partial_;
        if (!firstPartial_) firstPartial_ = first;
    }
    return value;
}

char* formatWord(char* p, std::uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i)
        p = formatHex2(p, static_cast<unsigned>((value >> (8 * i)) & 0xFF));
    return p;
}

} // namespace pelrec
