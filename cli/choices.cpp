// SPDX-License-Identifier: MIT
#include "choices.h"

#include "romsize.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace pelrec::cli {

std::string outputName(const std::string& path, Format format) {
    if (path == "-") return path;
    const std::size_t at = extensionAt(path);
    return (at == std::string::npos ? path : path.substr(0, at)) + "." + formatInfo(format).name;
}

std::uint32_t romNamed(std::string text) {
    if (text == "1M") return kMaxRom;
    if (!text.empty() && text.back() == 'K') text.back() = 'k';
    return knownRomsize(text.c_str());
}

std::string romNames() {
    std::string names;
    for (const RomSize& size : kRomSizes)
        names += (names.empty() ? "" : " ") + std::string(size.name);
    return names;
}

std::uint32_t smallestRomFor(std::uint64_t end) {
    for (const RomSize& size : kRomSizes)
        if (end <= size.bytes) return size.bytes;
    return kMaxRom;
}

std::optional<std::uint32_t> addressNamed(const std::string& text) {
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

} // namespace pelrec::cli
