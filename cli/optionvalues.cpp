// SPDX-License-Identifier: MIT
#include "cli/optionvalues.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace pelrec::cli {

std::optional<std::uint32_t> parseAddress(const std::string& text) {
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
    if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

std::optional<Span> parseSpan(const std::string& text) {
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos) return std::nullopt;
    const std::optional<std::uint32_t> first = parseAddress(text.substr(0, dash));
    const std::optional<std::uint32_t> last = parseAddress(text.substr(dash + 1));
    if (!first || !last || *first > *last) return std::nullopt;
    return Span{*first, *last};
}

PlacedInput parsePlacedInput(const std::string& word) {
    const std::size_t sign = word.rfind('@');
    if (sign != std::string::npos && sign != 0)
        if (const std::optional<std::uint32_t> at = parseAddress(word.substr(sign + 1)))
            return {word.substr(0, sign), at};
    return {word, std::nullopt};
}

} // namespace pelrec::cli
