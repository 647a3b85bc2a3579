// SPDX-License-Identifier: MIT
#include "cli/flash.h"

#include "formats/hextext.h"

#include <algorithm>

namespace pelrec::cli {
namespace {

bool inside(const Span& region, std::uint32_t address) {
    return region.first <= address && address <= region.last;
}

std::uint64_t distance(const Span& region, std::uint32_t address) {
    // Zero inside the region; outside, the gap to its nearer end, so distance() can choose the
    // nearest region.
    if (address < region.first) return region.first - address;
    if (address > region.last) return address - region.last;
    return 0;
}

// The first address from `from` to `last` that no region holds.
std::optional<std::uint32_t> firstOutside(const std::vector<Span>& regions, std::uint32_t from,
                                          std::uint32_t last) {
    // Kept in 64 bits so stepping past a region that ends at 0xFFFFFFFF gives 2^32 and stops the
    // loop instead of wrapping to 0.
    std::uint64_t at = from;
    // Passes repeat until none moves, since regions need not be sorted: with 0x200-0x2FF listed
    // before 0x100-0x1FF, from 0x100 the first pass reaches 0x200, the second 0x300.
    for (bool moved = true; moved && at <= last;) {
        moved = false;
        for (const Span& region : regions)
            if (inside(region, static_cast<std::uint32_t>(at))) {
                at = std::uint64_t{region.last} + 1;
                moved = true;
            }
    }
    if (at > last) return std::nullopt;
    return static_cast<std::uint32_t>(at);
}

std::string spanText(const Span& span) {
    return hexText(span.first) + "-" + hexText(span.last);
}

} // namespace

std::optional<OutsideFlash> outsideFlash(const Image& image, const std::vector<Span>& regions,
                                         std::uint32_t shift) {
    if (regions.empty()) return std::nullopt;
    // Ranges are tried in the image's order; the first with a byte outside gives the answer, and
    // on equal distances the earlier region is kept as nearest.
    for (const Range& range : image.ranges()) {
        // The base was taken off the input's addresses, so they do not pass the top.
        const std::optional<std::uint32_t> own =
            firstOutside(regions, range.first + shift, range.last + shift);
        if (!own) continue;
        const Span* nearest = &regions.front();
        for (const Span& region : regions)
            if (distance(region, *own) < distance(*nearest, *own)) nearest = &region;
        return OutsideFlash{*own, *own - shift, *nearest};
    }
    return std::nullopt;
}

std::string outsideText(const OutsideFlash& outside) {
    return "data at " + hexText(outside.address) +
           " lies outside the flash; the nearest region is " + spanText(outside.nearest);
}

void padToWriteSize(Image& image, std::uint32_t n, unsigned char value, std::uint32_t shift) {
    // With n of 0 or 1 there is nothing to pad; the mask below relies on n being a power of two,
    // as kWriteSizeRange allows.
    if (n <= 1) return;
    // The units are aligned in the input's own addresses, where the flash is.
    const std::uint64_t mask = n - 1;
    std::vector<Span> pads;
    const std::vector<Range>& ranges = image.ranges();
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const std::uint64_t first = std::uint64_t{ranges[i].first} + shift;
        const std::uint64_t last = std::uint64_t{ranges[i].last} + shift;
        // The lowest address a pad may reach: the shifted image start for the first range, else
        // the byte after the previous range, so no set byte is overwritten.
        const std::uint64_t below = i == 0 ? shift : std::uint64_t{ranges[i - 1].last} + shift + 1;
        // With n = 4, a range 0x102-0x105 after one ending at 0x0FF gives down 0x100 and up 0x107,
        // so it pads 0x100-0x101 and 0x106-0x107.
        const std::uint64_t down = std::max(first & ~mask, below);
        const std::uint64_t above =
            i + 1 == ranges.size() ? 0xFFFFFFFF : std::uint64_t{ranges[i + 1].first} + shift - 1;
        const std::uint64_t up = std::min(last | mask, above);
        if (down < first)
            pads.push_back({static_cast<std::uint32_t>(down - shift),
                            static_cast<std::uint32_t>(first - 1 - shift)});
        if (up > last)
            pads.push_back({static_cast<std::uint32_t>(last + 1 - shift),
                            static_cast<std::uint32_t>(up - shift)});
    }
    // The ranges are valid until the image changes: every pad is found first.
    const std::vector<unsigned char> bytes(n, value);
    for (const Span& pad : pads)
        image.put(pad.first, bytes.data(), std::size_t{pad.last} - pad.first + 1, {});
}

std::uint64_t bytesUsed(const Image& image, const Span& region, std::uint32_t shift) {
    std::uint64_t used = 0;
    for (const Range& r : image.ranges()) {
        // Each range is shifted into the input's addresses and clipped to the region; only the
        // overlap counts.
        const std::uint64_t first =
            std::max<std::uint64_t>(std::uint64_t{r.first} + shift, region.first);
        const std::uint64_t last =
            std::min<std::uint64_t>(std::uint64_t{r.last} + shift, region.last);
        if (first <= last) used += last - first + 1;
    }
    return used;
}

std::string regionUseText(const Image& image, const Span& region, std::uint32_t shift) {
    const std::uint64_t size = std::uint64_t{region.last} - region.first + 1;
    const std::uint64_t used = bytesUsed(image, region, shift);
    return "flash " + spanText(region) + ": " + std::to_string(used) + " of " +
           std::to_string(size) + " bytes used (" + std::to_string(used * 100 / size) + "%)";
}

} // namespace pelrec::cli
