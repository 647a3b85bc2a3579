// SPDX-License-Identifier: MIT
#include "cli/json.h"

#include <cstdio>

namespace pelrec::cli {
namespace {

// A code point's UTF-8 bytes at text[at], if they are valid (no overlong form,
// no surrogate, nothing past U+10FFFF): their count, else 0.
std::size_t utf8Length(const std::string& text, std::size_t at) {
    // Bytes past the end read as 0, which fails follows(), so a cut-off sequence gives 0.
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    const auto follows = [&](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
    const unsigned first = byte(0);
    if (first < 0x80) return 1;
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms.
    if (first >= 0xC2 && first <= 0xDF) return follows(1) ? 2 : 0;
    if (first >= 0xE0 && first <= 0xEF) {
        const unsigned second = byte(1);
        // After 0xE0, a second byte below 0xA0 would be overlong; after 0xED, one above 0x9F would
        // encode a surrogate (U+D800 to U+DFFF).
        const bool valid = (first == 0xE0 ? second >= 0xA0 : first == 0xED ? second <= 0x9F : true);
        return valid && follows(1) && follows(2) ? 3 : 0;
    }
    if (first >= 0xF0 && first <= 0xF4) {
        const unsigned second = byte(1);
        // After 0xF0, a second byte below 0x90 is overlong; after 0xF4, one above 0x8F would
        // exceed U+10FFFF.
        const bool valid = (first == 0xF0 ? second >= 0x90 : first == 0xF4 ? second <= 0x8F : true);
        return valid && follows(1) && follows(2) && follows(3) ? 4 : 0;
    }
    // Lone continuation bytes (0x80 to 0xBF) and 0xF5 to 0xFF start no code point.
    return 0;
}

} // namespace

std::string jsonString(const std::string& text) {
    std::string quoted = "\"";
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        const std::size_t length = utf8Length(text, at);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (length == 0 || static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
            quoted += escape;
        } else {
            // A valid sequence is copied whole and skipped at once, so its continuation bytes are
            // never tested on their own.
            quoted.append(text, at, length);
            at += length;
            continue;
        }
        ++at;
    }
    return quoted + "\"";
}

} // namespace pelrec::cli
