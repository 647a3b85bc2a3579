// SPDX-License-Identifier: MIT
#include "cli/romsizes.h"

#include "image/imageops.h"
#include "library/romsize.h"

namespace pelrec::cli {

std::uint32_t parseRom(std::string text) {
    // "1M" is taken apart from the table, as kMaxRom.
    if (text == "1M") return kMaxRom;
    // Only a last capital K is lowered, so "32K" matches as "32k" does, while other letters keep
    // their case.
    if (!text.empty() && text.back() == 'K') text.back() = 'k';
    for (const RomSize& rom : kRomSizes)
        if (text == rom.name) return rom.bytes;
    // 0 tells the caller that the text names no size.
    return 0;
}

std::string romNames() {
    std::string names;
    for (const RomSize& rom : kRomSizes)
        names += (names.empty() ? "" : " ") + std::string(rom.name);
    return names;
}

std::optional<std::uint32_t> smallestRomFor(std::uint64_t end) {
    // end is exclusive: an image whose last byte is 0x3FFF has end 0x4000 and fits a ROM of 16384
    // bytes.
    for (const RomSize& rom : kRomSizes)
        if (end <= rom.bytes) return rom.bytes;
    return std::nullopt;
}

std::uint64_t dataEnd(const Image& image) {
    const std::optional<Span> e = extent(image);
    // last is inclusive; adding 1 in 64 bits keeps a last byte at 0xFFFFFFFF from wrapping to 0.
    return e ? std::uint64_t{e->last} + 1 : 0;
}

std::string romText(std::uint32_t bytes) {
    // Whole units only: a size under 1 MiB is said in KiB, rounded down.
    return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + " MiB"
                               : std::to_string(bytes >> 10) + " KiB";
}

} // namespace pelrec::cli
