// SPDX-License-Identifier: MIT
#include "image/dump.h"

#include "formats/hextext.h"

#include <cstdio>
#include <string>

namespace pelrec {
namespace {

constexpr std::size_t kLine = 16;

// The line at address at from the ranges from index r on; blanks where no
// byte is, so that the columns stay.
std::string lineOf(std::uint64_t at, const std::vector<Range>& ranges, std::size_t r) {
    std::string text =
        "00000000  " + std::string(3 * kLine + 1, ' ') + " |" + std::string(kLine, ' ') + "|";
    formatHex(text.data(), static_cast<unsigned>(at), 8);
    for (std::size_t i = 0; i < kLine; ++i) {
        const std::uint64_t a = at + i;
        while (r < ranges.size() && ranges[r].last < a) ++r;
        if (r == ranges.size() || ranges[r].first > a) continue;
        const unsigned char b = ranges[r].data[a - ranges[r].first];
        formatHex2(text.data() + 10 + 3 * i + (i >= kLine / 2 ? 1 : 0), b);
        text[10 + 3 * kLine + 3 + i] = b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '.';
    }
    return text;
}

} // namespace

void dumpImage(const Image& image, const std::function<void(std::string_view)>& line) {
    const std::vector<Range>& ranges = image.ranges();
    std::uint64_t shown = 0; // the address after the last line shown
    for (std::size_t r = 0; r < ranges.size(); ++r) {
        std::uint64_t at = ranges[r].first & ~(kLine - 1);
        if (at < shown) at = shown; // the line is shown already
        if (r != 0 && at > shown) {
            const std::uint64_t gap = ranges[r].first - (std::uint64_t{ranges[r - 1].last} + 1);
            char text[64];
            std::snprintf(text, sizeof text, "... 0x%llX bytes not set ...",
                          static_cast<unsigned long long>(gap));
            line(text);
        }
        for (; at <= ranges[r].last; at += kLine) line(lineOf(at, ranges, r));
        shown = at;
    }
}

} // namespace pelrec
