// SPDX-License-Identifier: MIT
#include "cli/differences.h"

#include "cli/messages.h"
#include "formats/hextext.h"
#include "image/imageops.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace pelrec::cli {
namespace {

std::string bytesText(const std::vector<std::optional<unsigned char>>& bytes, bool more) {
    // Two hex digits per byte, "--" for one not held, separated by spaces: {0x12, none} with more
    // gives "12 -- ...".
    std::string text;
    for (const std::optional<unsigned char>& byte : bytes) {
        char pair[4];
        if (byte)
            std::snprintf(pair, sizeof pair, "%02X", unsigned{*byte});
        else
            std::snprintf(pair, sizeof pair, "--");
        text += (text.empty() ? "" : " ") + std::string(pair);
    }
    return more ? text + " ..." : text;
}

// The bytes at a difference: a fill stands in a gap.
std::vector<std::optional<unsigned char>> shownBytes(const Image& image, std::uint32_t first,
                                                     std::size_t n,
                                                     std::optional<unsigned char> fill) {
    std::vector<std::optional<unsigned char>> bytes = bytesAt(image, first, n);
    // With a fill, a gap is shown as the fill value, matching how compareImages was told to count
    // it.
    if (fill)
        for (std::optional<unsigned char>& byte : bytes)
            if (!byte) byte = fill;
    return bytes;
}

std::string startText(std::optional<std::uint32_t> start) {
    return start ? hexText(*start, 1) : "none";
}

std::string counted(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

std::string differenceReport(const Image& a, const Image& b, std::optional<unsigned char> fill,
                             const std::vector<Span>& window) {
    const Comparison comparison = compareImages(a, b, fill, window);
    const std::vector<Span>& differences = comparison.differences;
    const bool starts = a.start() != b.start();
    // An empty report is how agreement is told.
    if (differences.empty() && !starts) return {};
    std::string report;
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < differences.size(); ++i) {
        const Span& d = differences[i];
        // Counted in 64 bits so a span from 0 to 0xFFFFFFFF gives 2^32 instead of wrapping to 0.
        const std::uint64_t n = std::uint64_t{d.last} - d.first + 1;
        bytes += n;
        // Ranges past kShownDifferences get no line, but their bytes still add to the total.
        if (i >= kShownDifferences) continue;
        // A 20-byte range shows its first 16 bytes on each side, each followed by " ...".
        const std::size_t shown = static_cast<std::size_t>(std::min<std::uint64_t>(n, kShownBytes));
        const bool more = n > shown;
        report += hexText(d.first, 4) + "-" + hexText(d.last, 4) + ": " +
                  bytesText(shownBytes(a, d.first, shown, fill), more) + " / " +
                  bytesText(shownBytes(b, d.first, shown, fill), more) + "\n";
    }
    if (starts)
        report += "start address: " + startText(a.start()) + " / " + startText(b.start()) + "\n";
    // When only the start addresses differ, no count line follows.
    if (differences.empty()) return report;
    report += counted(differences.size(), "range differs", "ranges differ") + ", " +
              counted(bytes, "byte", "bytes");
    if (differences.size() > kShownDifferences)
        report += " (the first " + std::to_string(kShownDifferences) + " shown)";
    report += "\n";
    // gapsFacing holds the one byte every difference's gap faces, so naming it as --fill would
    // make those gaps agree.
    if (comparison.gapsFacing) {
        const std::string value = hexText(*comparison.gapsFacing, 2);
        report += "every difference is a byte one file does not hold facing " + value +
                  " in the other; --fill " + value + " counts such gaps as " + value + "\n";
    }
    return report;
}

} // namespace pelrec::cli
