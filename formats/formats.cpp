// SPDX-License-Identifier: MIT
#include "formats/formats.h"

#include <algorithm>

namespace pelrec {
namespace {

// Calls use(extension) for each of a format's extensions, until one returns true.
template <class Use> bool anyExtension(const FormatInfo& info, Use use) {
    // The extensions are separated by spaces. For "a b", the first pass gives "a"; then no space
    // is left, so substr(0, npos) gives "b" and the rest becomes empty.
    std::string_view rest = info.extensions;
    while (!rest.empty()) {
        const std::size_t space = rest.find(' ');
        if (use(rest.substr(0, space))) return true;
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    return false;
}

} // namespace

namespace {

// ASCII letters only, whatever the locale.
char lowerCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// The sizes are compared first, so std::equal never reads past the end of b.
bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowerCase(x) == lowerCase(y);
           });
}

const FormatInfo& formatInfo(Format format) {
    for (const FormatInfo& info : kFormats)
        if (info.format == format) return info;
    return kFormats[0]; // every format has its row
}

// The name must match exactly, case included, unlike an extension.
std::optional<Format> formatByName(std::string_view name) {
    for (const FormatInfo& info : kFormats)
        if (name == info.name) return info.format;
    return std::nullopt;
}

// What ends a folder's name in a path.
#ifdef _WIN32
constexpr const char* kSeparators = "\\/";
#else
constexpr const char* kSeparators = "/";
#endif

// A dot counts only after the first character of the last name. "dir.v/file" has its dot at 3,
// below nameAt 6, so there is no extension. ".profile" has its dot at nameAt 0, so there is none
// either.
std::size_t extensionAt(std::string_view path) {
    const std::size_t slash = path.find_last_of(kSeparators);
    const std::size_t nameAt = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    return (dot == std::string_view::npos || dot <= nameAt) ? std::string_view::npos : dot;
}

// When two formats share an extension, the earlier row of kFormats wins.
std::optional<Format> formatByExtension(std::string_view path) {
    const std::size_t dot = extensionAt(path);
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view extension = path.substr(dot + 1);
    for (const FormatInfo& info : kFormats)
        if (anyExtension(info, [&](std::string_view e) { return sameLetters(e, extension); }))
            return info.format;
    return std::nullopt;
}

// The lambda returns false, so every extension is visited: "a b" gives ".a .b".
std::string extensionList(Format format) {
    std::string list;
    anyExtension(formatInfo(format), [&](std::string_view e) {
        list += (list.empty() ? "." : " .") + std::string(e);
        return false;
    });
    return list;
}

} // namespace pelrec
