// SPDX-License-Identifier: MIT
#include "cli/choices.h"

#include "library/romsize.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace pelrec::cli {

// The text "-" stays as it is. Any other path keeps the part before the extension that extensionAt
// finds, or all of it when that gives npos, and then gets a dot and the format's name.
std::string outputName(const std::string& path, Format format) {
    if (path == "-") return path;
    const std::size_t at = extensionAt(path);
    return (at == std::string::npos ? path : path.substr(0, at)) + "." + formatInfo(format).name;
}

// The text is taken by value so that a trailing capital K can be lowered in place. For example,
// "32K" becomes "32k" and matches 0x8000. "2m" matches no name in the table and gives 0.
std::uint32_t romNamed(std::string text) {
    if (text == "1M") return kMaxRom;
    if (!text.empty() && text.back() == 'K') text.back() = 'k';
    for (const CommandRom& rom : kCommandRoms)
        if (text == rom.name) return rom.bytes;
    return 0;
}

std::string romNames() {
    std::string names;
    for (const CommandRom& rom : kCommandRoms)
        names += (names.empty() ? "" : " ") + std::string(rom.name);
    return names;
}

// The table is ordered smallest first, so the first entry that holds end is the smallest. Because
// end is exclusive, 0x4000 fits 16k exactly and 0x4001 picks 32k. Any end above 0x1000000 gives
// nothing.
std::optional<std::uint32_t> smallestRomFor(std::uint64_t end) {
    for (const CommandRom& rom : kCommandRoms)
        if (end <= rom.bytes) return rom.bytes;
    return std::nullopt;
}

// Sizes of 1 MiB and up are shifted by 20 bits, and smaller ones by 10. For example, 0x8000 gives
// "32 KiB" and 0x200000 gives "2 MiB".
std::string romText(std::uint32_t bytes) {
    return bytes >= (1u << 20) ? std::to_string(bytes >> 20) + " MiB"
                               : std::to_string(bytes >> 10) + " KiB";
}

std::optional<std::uint32_t> addressNamed(const std::string& text) {
    // The text counts as hex only when something follows the prefix. So "0x" alone is read as
    // decimal and then fails the digit check on 'x'.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    // Digits only: strtoull would also take a sign, spaces and a second 0x.
    const auto digit = [hex](char c) {
        return hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0
                   : std::isdigit(static_cast<unsigned char>(c)) != 0;
    };
    if (text.empty() || !std::all_of(text.begin() + (hex ? 2 : 0), text.end(), digit))
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const unsigned long long value =
        std::strtoull(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
    // errno catches values past unsigned long long, and the bound check catches values past 32
    // bits. For example, "4294967296" gives nothing.
    if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::optional<Span> spanNamed(const std::string& text) {
    // The text is split at the first dash. For example, "0x100-0x1FF" gives {0x100, 0x1FF}, and
    // "0x200-0x100" gives nothing. Equal bounds are accepted and name one byte.
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos) return std::nullopt;
    const std::optional<std::uint32_t> first = addressNamed(text.substr(0, dash));
    const std::optional<std::uint32_t> last = addressNamed(text.substr(dash + 1));
    if (!first || !last || *first > *last) return std::nullopt;
    return Span{*first, *last};
}

PlacedInput placedInput(const std::string& word) {
    const std::size_t sign = word.rfind('@');
    if (sign != std::string::npos && sign != 0)
        if (const std::optional<std::uint32_t> at = addressNamed(word.substr(sign + 1)))
            return {word.substr(0, sign), at};
    return {word, std::nullopt};
}

} // namespace pelrec::cli
