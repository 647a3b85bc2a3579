// SPDX-License-Identifier: MIT
#include "formats.h"

#include "romsize.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace pelrec::cli {
namespace {

// Each char goes through unsigned char, because std::tolower is undefined for negative values
// other than EOF, and a char above 127 can be negative.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// What ends a folder's name in a path.
#ifdef _WIN32
constexpr const char* kSeparators = "\\/";
#else
constexpr const char* kSeparators = "/";
#endif

// Where the extension starts (its dot), or npos; a dot that begins the name is
// not one.
std::size_t extensionAt(const std::string& path) {
    // On Windows both '\\' and '/' end a folder's name, so "dir\\fw.hex" and "dir/fw.hex" both
    // give the name "fw.hex".
    const std::size_t slash = path.find_last_of(kSeparators);
    const std::size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    // Example: "dir/fw.hex" has its slash at 3, so the name starts at 4 and the dot at 6 is the
    // extension. In "a.b/fw" the dot at 1 lies in a folder's name and gives npos, as does the dot
    // at 0 of ".hex".
    const std::size_t dot = path.rfind('.');
    return (dot == std::string::npos || dot <= nameAt) ? std::string::npos : dot;
}

// '\r' counts as blank, so a CRLF file's empty lines are skipped too.
bool blank(const std::string& line) {
    return line.find_first_not_of(" \t\r") == std::string::npos;
}

} // namespace

const char* formatName(Format format) {
    switch (format) {
    case Format::Binary:
        return "bin";
    case Format::Intel:
        return "hex";
    case Format::Motorola:
        return "mot";
    }
    // Reached only for a value that no case names.
    return "";
}

std::optional<Format> formatNamed(const std::string& name) {
    // Exact and case-sensitive: "hex" gives Intel, but "HEX" gives nullopt.
    for (Format format : {Format::Binary, Format::Intel, Format::Motorola})
        if (name == formatName(format)) return format;
    return std::nullopt;
}

std::optional<Format> formatByExtension(const std::string& path) {
    static const struct {
        const char* extension;
        Format format;
    } kExtensions[] = {
        {".bin", Format::Binary},   {".rom", Format::Binary},   {".img", Format::Binary},
        {".hex", Format::Intel},    {".ihx", Format::Intel},    {".ihex", Format::Intel},
        {".mcs", Format::Intel},    {".mot", Format::Motorola}, {".s19", Format::Motorola},
        {".s28", Format::Motorola}, {".s37", Format::Motorola}, {".srec", Format::Motorola},
        {".sx", Format::Motorola},
    };
    const std::size_t at = extensionAt(path);
    if (at == std::string::npos) return std::nullopt;
    // Everything from the last dot, lower-cased: "FW.S19" matches ".s19", and "fw.tar.hex" gives
    // ".hex".
    const std::string extension = lowerCase(path.substr(at));
    for (const auto& known : kExtensions)
        if (extension == known.extension) return known.format;
    return std::nullopt;
}

Format formatByContent(const std::string& head) {
    std::size_t at = 0;
    while (at < head.size()) {
        std::size_t end = head.find('\n', at);
        if (end == std::string::npos) end = head.size();
        const std::string line = head.substr(at, end - at);
        if (!blank(line)) {
            // Only the first non-blank line decides. A line that starts with a blank, as in "
            // :10...", does not match ':' or 'S' and gives Binary.
            if (line[0] == ':') return Format::Intel;
            // "S" alone, or "So...", is not an S-record; an 'S' needs a digit right after it.
            if (line.size() > 1 && line[0] == 'S' &&
                std::isdigit(static_cast<unsigned char>(line[1])))
                return Format::Motorola;
            return Format::Binary;
        }
        // At the last line, end equals head.size(), so at passes the size and the loop ends. An
        // empty or all-blank head falls through to Binary.
        at = end + 1;
    }
    return Format::Binary;
}

std::string withExtension(const std::string& path, Format format) {
    // "-" stands for standard input or output and takes no extension.
    if (path == "-") return path;
    const std::size_t at = extensionAt(path);
    // "out/fw.s19" as Intel gives "out/fw.hex", "fw" gives "fw.hex", and ".config" gives
    // ".config.hex".
    return (at == std::string::npos ? path : path.substr(0, at)) + "." + formatName(format);
}

std::uint32_t romNamed(std::string text) {
    // "1M" maps straight to kMaxRom, without the library's lookup.
    if (text == "1M") return kMaxRom;
    // Only a final 'K' is lowered, so "32K" is looked up as "32k", while "32KB" goes to the lookup
    // unchanged.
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
    // The first entry, in kRomSizes' order, whose size reaches end. Because end is exclusive, an
    // end of 32768 fits a ROM of exactly 32768 bytes.
    for (const RomSize& size : kRomSizes)
        if (end <= size.bytes) return size.bytes;
    return kMaxRom;
}

const char* romName(std::uint32_t bytes) {
    for (const RomSize& size : kRomSizes)
        if (bytes == size.bytes) return size.name;
    // "" for a size not in kRomSizes.
    return "";
}

std::optional<std::uint32_t> addressNamed(const std::string& text) {
    // A hex text needs at least one digit after its prefix: "0x" alone is checked as decimal and
    // fails on its 'x'.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    // Digits only: strtoull would also take a sign, spaces and a second 0x.
    const auto digit = [hex](char c) {
        return hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0
                   : std::isdigit(static_cast<unsigned char>(c)) != 0;
    };
    // The empty check is needed because all_of over an empty range is true.
    if (text.empty() || !std::all_of(text.begin() + (hex ? 2 : 0), text.end(), digit))
        return std::nullopt;
    // errno is cleared so that only strtoull's own ERANGE, for more than 64 bits, is seen below.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value =
        std::strtoull(text.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
    // Values past 32 bits are refused: "4294967296" or "0x100000000" give nullopt.
    if (errno != 0 || *end != '\0' || value > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

} // namespace pelrec::cli
