// SPDX-License-Identifier: MIT
#include "image/fpgamemory.h"

#include "formats/hextext.h"

#include <algorithm>
#include <string>

namespace pelrec {
namespace {

constexpr int kBytesPerLine = 16;

// Writes text as one whole line; the two bytes reserved after it are the room lineEnd gets to end
// the line.
void writeLine(OutFile& out, const std::string& text) {
    out.write(text.data(), text.size());
    char* p = out.reserve(2);
    out.commit(out.lineEnd(p));
}

// Hex digits for every address below depth: at least 4, one more for each further nibble, at most
// 16. Depth 0x10000 gives 4, since its last address is 0xFFFF; depth 0x10001 gives 5.
int addressDigits(std::uint64_t depth) {
    int digits = 4;
    while (digits < 16 && ((depth - 1) >> (4 * digits)) != 0) ++digits;
    return digits;
}

// Writes value as exactly digits hex digits, most significant first, with leading zeros; nibbles
// above them are dropped.
char* formatAddress(char* p, std::uint64_t value, int digits) {
    for (int i = digits - 1; i >= 0; --i) *p++ = kHexDigitText[(value >> (4 * i)) & 0xF];
    return p;
}

// One word made of fill bytes: fill 0xFF and width 2 give 0xFFFF.
std::uint64_t fillWord(unsigned char fill, int width) {
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i) value = value << 8 | fill;
    return value;
}

} // namespace

// Words needed to reach the image's last byte, raised to cover rom bytes. Width 4, last byte 0x103
// and rom 0x200 give max(0x41, 0x80) = 0x80 words.
std::uint64_t memoryDepth(const Image& image, int width, std::uint64_t rom) {
    const auto w = static_cast<std::uint64_t>(width);
    const std::vector<Range>& ranges = image.ranges();
    const std::uint64_t words = ranges.empty() ? 0 : ranges.back().last / w + 1;
    return std::max(words, (rom + w - 1) / w);
}

WordFill writeMif(const Image& image, OutFile& out, WordShape shape, std::uint64_t depth,
                  unsigned char fill) {
    writeLine(out, "DEPTH = " + std::to_string(depth) + ";");
    writeLine(out, "WIDTH = " + std::to_string(8 * shape.width) + ";");
    writeLine(out, "ADDRESS_RADIX = HEX;");
    writeLine(out, "DATA_RADIX = HEX;");
    writeLine(out, "CONTENT BEGIN");
    const int digits = addressDigits(depth);
    // Words on one data line, at least one however wide a word is: width 4 gives 4.
    const int perLine = std::max(1, kBytesPerLine / shape.width);
    WordCursor cursor(image, shape, fill);
    std::uint64_t next = 0; // the first word not yet written
    // Writes the words from next to end-1, if there are any, as one range line of fill, so a gap
    // costs one line whatever its length.
    const auto gapTo = [&](std::uint64_t end) {
        if (next >= end) return;
        char* p = out.reserve(2 * 16 + 2 * 16 + 16);
        *p++ = '[';
        p = formatAddress(p, next, digits);
        *p++ = '.';
        *p++ = '.';
        p = formatAddress(p, end - 1, digits);
        *p++ = ']';
        *p++ = ':';
        *p++ = ' ';
        p = formatWord(p, fillWord(fill, shape.width), shape.width);
        *p++ = ';';
        out.commit(out.lineEnd(p));
        next = end;
    };
    for (const WordRun& run : wordRuns(image, shape.width)) {
        gapTo(run.first);
        for (std::uint64_t w = run.first; w <= run.last;) {
            char* p = out.reserve(16 + 2 + static_cast<std::size_t>(perLine) * 17 + 2);
            p = formatAddress(p, w, digits);
            *p++ = ':';
            for (int i = 0; i < perLine && w <= run.last; ++i, ++w) {
                *p++ = ' ';
                p = formatWord(p, cursor.word(w), shape.width);
            }
            *p++ = ';';
            out.commit(out.lineEnd(p));
        }
        next = run.last + 1;
    }
    // Fills from the last run to the end of the memory; with no runs at all, this one line covers
    // the whole depth.
    gapTo(depth);
    writeLine(out, "END;");
    return {cursor.partial(), cursor.firstPartial()};
}

WordFill writeCoe(const Image& image, OutFile& out, WordShape shape, std::uint64_t depth,
                  unsigned char fill) {
    writeLine(out, "memory_initialization_radix=16;");
    writeLine(out, "memory_initialization_vector=");
    const int perLine = std::max(1, kBytesPerLine / shape.width);
    WordCursor cursor(image, shape, fill);
    // Unlike MIF, every word is written, fill included. Each word is followed by a comma, except
    // the one at depth-1, which takes the semicolon that ends the vector.
    for (std::uint64_t w = 0; w < depth;) {
        char* p = out.reserve(static_cast<std::size_t>(perLine) * 19 + 2);
        for (int i = 0; i < perLine && w < depth; ++i, ++w) {
            if (i != 0) *p++ = ' ';
            p = formatWord(p, cursor.word(w), shape.width);
            *p++ = w + 1 == depth ? ';' : ',';
        }
        out.commit(out.lineEnd(p));
    }
    return {cursor.partial(), cursor.firstPartial()};
}

} // namespace pelrec
