// SPDX-License-Identifier: MIT
#include "cli/chores.h"

#include "cli/choices.h"
#include "cli/exits.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace pelrec::cli {
namespace {

std::string hex(std::uint64_t value, int digits = 4) {
    char text[24];
    // digits is a minimum width, padded with zeros. For example, hex(0x1F) gives "0x001F" and
    // hex(0x12345) gives "0x12345". The 24 chars fit "0x", 16 digits and the NUL.
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

// One past the highest address holding a byte; 0 when there is none.
std::uint64_t endOf(const Image& image) {
    const std::optional<Span> e = extent(image);
    // The value is computed in 64 bits, so a last byte at 0xFFFFFFFF gives 0x100000000 instead of
    // wrapping to 0. For example, a last byte of 0x7FFF gives 0x8000.
    return e ? std::uint64_t{e->last} + 1 : 0;
}

struct KindName {
    ChecksumKind kind;
    std::string_view name;
};
// checksumKindNames lists the kinds in this order, and checksumNamed matches these exact,
// case-sensitive names.
constexpr std::array<KindName, 4> kKindNames{{
    {ChecksumKind::Sum16Le, "sum16-le"},
    {ChecksumKind::Sum16Be, "sum16-be"},
    {ChecksumKind::Crc32Le, "crc32-le"},
    {ChecksumKind::Crc32Be, "crc32-be"},
}};

// Each byte becomes a two-digit pair, with "--" for a missing byte. more appends " ..." when the
// range is longer than shown. For example, {0x12, none} with more gives "12 -- ...".
std::string bytesText(const std::vector<std::optional<unsigned char>>& bytes, bool more) {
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
    // Gaps are replaced only when a fill is given, so the report shows what the comparison
    // counted.
    if (fill)
        for (std::optional<unsigned char>& byte : bytes)
            if (!byte) byte = fill;
    return bytes;
}

std::string startText(std::optional<std::uint32_t> start) {
    // The start is printed with no padding.
    return start ? hex(*start, 1) : "none";
}

std::string counted(std::uint64_t n, const char* one, const char* many) {
    // Only 1 takes the singular, so counted(0, ...) gives "0 bytes".
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

} // namespace

std::optional<Refusal> splitImage(const Image& image, std::uint32_t base, LaneShape shape,
                                  std::uint32_t rom, std::vector<Lane>& lanes) {
    std::optional<std::vector<Image>> split = splitLanes(image, base, shape.lanes, shape.width);
    if (!split)
        return Refusal{kExitAddress, "data at " + hex(extent(image)->first) +
                                         " lies below the base " + hex(base)};
    lanes.clear();
    for (std::size_t k = 0; k < split->size(); ++k) {
        Image& lane = (*split)[k];
        const std::uint64_t end = endOf(lane);
        // A nonzero rom applies to every lane. With 0, each lane picks its own size, so lanes can
        // get different chips.
        const std::optional<std::uint32_t> chip = rom != 0 ? rom : smallestRomFor(end);
        // For example, a lane ending at 0x8001 picks 64k when rom is 0, but with rom 0x8000 it is
        // refused as past its 32 KiB ROM. An empty lane has end 0 and gets 16k.
        if (!chip)
            return Refusal{kExitAddress, "lane " + std::to_string(k) + " holds data up to " +
                                             hex(end - 1) + ", past the largest ROM"};
        if (end > *chip)
            return Refusal{kExitAddress, "lane " + std::to_string(k) + " holds data up to " +
                                             hex(end - 1) + ", past its " + romText(*chip) +
                                             " ROM"};
        // Each lane image is moved out of split, which is not used afterwards.
        lanes.push_back({std::move(lane), *chip});
    }
    return std::nullopt;
}

std::optional<Refusal> joinImages(const std::vector<Image>& lanes, std::uint32_t base, int width,
                                  Image& joined) {
    std::optional<Image> image = joinLanes(lanes, base, width);
    // joined is assigned only on success, so it is left untouched on refusal.
    if (!image) return Refusal{kExitAddress, "the joined lanes run past 0xFFFFFFFF"};
    joined = std::move(*image);
    return std::nullopt;
}

std::optional<Refusal> swapImage(Image& image, int width) {
    // This chore always returns nothing, so callers check it the same way as the others.
    swapBytes(image, width);
    return std::nullopt;
}

std::optional<ChecksumPlace> checksumNamed(std::string_view text) {
    // The text is split at the first '@'. For example, "sum16-le@0x7FFE" gives Sum16Le at 0x7FFE,
    // while "SUM16-LE@0x7FFE" and "sum16-le" give nothing.
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos) return std::nullopt;
    const auto kind = std::find_if(kKindNames.begin(), kKindNames.end(),
                                   [&](const KindName& k) { return k.name == text.substr(0, at); });
    if (kind == kKindNames.end()) return std::nullopt;
    const std::optional<std::uint32_t> address = addressNamed(std::string(text.substr(at + 1)));
    if (!address) return std::nullopt;
    return ChecksumPlace{kind->kind, *address};
}

std::string checksumKindNames() {
    std::string names;
    for (const KindName& k : kKindNames) names += (names.empty() ? "" : " ") + std::string(k.name);
    return names;
}

std::optional<Refusal> writeChecksum(Image& image, ChecksumPlace place, unsigned char fill) {
    const std::optional<Span> e = extent(image);
    // On an empty image, first is the place itself, so the checksum covers no bytes.
    const std::uint32_t first = e ? e->first : place.at;
    const std::optional<ChecksumRefusal> refused =
        insertChecksum(image, place.kind, place.at, first, fill);
    if (!refused) return std::nullopt;
    // The cause is worked out in order: an occupied span first, then a place below the first byte,
    // else a run past the top of the address space.
    if (refused->occupied)
        return Refusal{kExitConflict, hex(refused->occupied->first) + "-" +
                                          hex(refused->occupied->last) +
                                          " already holds data where the checksum goes"};
    if (place.at < first)
        return Refusal{kExitUsage, "the checksum's place " + hex(place.at) +
                                       " lies below the image's first byte " + hex(first)};
    return Refusal{kExitUsage, "a checksum at " + hex(place.at) + " runs past 0xFFFFFFFF"};
}

std::string differenceReport(const Image& a, const Image& b, std::optional<unsigned char> fill,
                             const std::vector<Span>& window) {
    const Comparison comparison = compareImages(a, b, fill, window);
    const std::vector<Difference>& differences = comparison.differences;
    // A different start address alone still gives a report, with no count line.
    const bool starts = a.start() != b.start();
    if (differences.empty() && !starts) return {};
    std::string report;
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < differences.size(); ++i) {
        const Difference& d = differences[i];
        // The length is computed in 64 bits, so a range 0-0xFFFFFFFF counts 0x100000000 bytes.
        const std::uint64_t n = std::uint64_t{d.last} - d.first + 1;
        bytes += n;
        // Every range adds to the byte total, even though only the first kShownDifferences are
        // printed.
        if (i >= kShownDifferences) continue;
        // For example, a 40-byte range shows 16 bytes of each side, then "...".
        const std::size_t shown = static_cast<std::size_t>(std::min<std::uint64_t>(n, kShownBytes));
        const bool more = n > shown;
        report += hex(d.first) + "-" + hex(d.last) + ": " +
                  bytesText(shownBytes(a, d.first, shown, fill), more) + " / " +
                  bytesText(shownBytes(b, d.first, shown, fill), more) + "\n";
    }
    if (starts)
        report += "start address: " + startText(a.start()) + " / " + startText(b.start()) + "\n";
    if (differences.empty()) return report;
    report += counted(differences.size(), "range differs", "ranges differ") + ", " +
              counted(bytes, "byte", "bytes");
    if (differences.size() > kShownDifferences)
        report += " (the first " + std::to_string(kShownDifferences) + " shown)";
    report += "\n";
    // compareImages sets gapsFacing; the report then suggests that byte as --fill.
    if (comparison.gapsFacing) {
        const std::string value = hex(*comparison.gapsFacing, 2);
        report += "every difference is a byte one file does not hold facing " + value +
                  " in the other; --fill " + value + " counts such gaps as " + value + "\n";
    }
    return report;
}

} // namespace pelrec::cli
