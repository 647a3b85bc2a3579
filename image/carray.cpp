// SPDX-License-Identifier: MIT
#include "image/carray.h"

#include "formats/hextext.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace pelrec {
namespace {

// Twelve bytes a line; the reservation in writeCArray is sized from this, so the two must change
// together.
constexpr int kBytesPerLine = 12;

// C's and C++'s keywords, and the names <stdint.h> gives.
constexpr std::array<std::string_view, 105> kReserved = {"alignas",
                                                         "alignof",
                                                         "and",
                                                         "and_eq",
                                                         "asm",
                                                         "atomic_cancel",
                                                         "atomic_commit",
                                                         "atomic_noexcept",
                                                         "auto",
                                                         "bitand",
                                                         "bitor",
                                                         "bool",
                                                         "break",
                                                         "case",
                                                         "catch",
                                                         "char",
                                                         "char8_t",
                                                         "char16_t",
                                                         "char32_t",
                                                         "class",
                                                         "compl",
                                                         "concept",
                                                         "const",
                                                         "consteval",
                                                         "constexpr",
                                                         "constinit",
                                                         "const_cast",
                                                         "continue",
                                                         "co_await",
                                                         "co_return",
                                                         "co_yield",
                                                         "decltype",
                                                         "default",
                                                         "delete",
                                                         "do",
                                                         "double",
                                                         "dynamic_cast",
                                                         "else",
                                                         "enum",
                                                         "explicit",
                                                         "export",
                                                         "extern",
                                                         "false",
                                                         "float",
                                                         "for",
                                                         "friend",
                                                         "goto",
                                                         "if",
                                                         "inline",
                                                         "int",
                                                         "long",
                                                         "mutable",
                                                         "namespace",
                                                         "new",
                                                         "noexcept",
                                                         "not",
                                                         "not_eq",
                                                         "nullptr",
                                                         "operator",
                                                         "or",
                                                         "or_eq",
                                                         "private",
                                                         "protected",
                                                         "public",
                                                         "reflexpr",
                                                         "register",
                                                         "reinterpret_cast",
                                                         "requires",
                                                         "restrict",
                                                         "return",
                                                         "short",
                                                         "signed",
                                                         "sizeof",
                                                         "static",
                                                         "static_assert",
                                                         "static_cast",
                                                         "struct",
                                                         "switch",
                                                         "synchronized",
                                                         "template",
                                                         "this",
                                                         "thread_local",
                                                         "throw",
                                                         "true",
                                                         "try",
                                                         "typedef",
                                                         "typeid",
                                                         "typename",
                                                         "typeof",
                                                         "union",
                                                         "unsigned",
                                                         "using",
                                                         "virtual",
                                                         "void",
                                                         "volatile",
                                                         "wchar_t",
                                                         "while",
                                                         "xor",
                                                         "xor_eq",
                                                         "uint8_t",
                                                         "uint16_t",
                                                         "uint32_t",
                                                         "uint64_t",
                                                         "int8_t",
                                                         "int32_t"};

// Uppercases a name for the macros; the cast to unsigned char keeps std::toupper defined for bytes
// above 0x7F, and in the default C locale only ASCII letters change, so "fw_0" becomes "FW_0".
std::string upper(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Writes the bytes as they are, with no line end after them.
void writeText(OutFile& out, const std::string& text) {
    out.write(text.data(), text.size());
}

// A whole line: the text, then the output's line end, for which two characters are reserved; an
// empty text gives a blank line.
void writeLine(OutFile& out, const std::string& text) {
    writeText(out, text);
    char* p = out.reserve(2);
    out.commit(out.lineEnd(p));
}

// An address as an unsigned hex literal for a macro: "0x", eight digits, then "u", so 0x1000 gives
// "0x00001000u".
std::string hex32(std::uint64_t value) {
    char text[16];
    char* p = text;
    *p++ = '0';
    *p++ = 'x';
    // The value is cast to unsigned before printing, so only what unsigned holds reaches the
    // digits.
    p = formatHex(p, static_cast<unsigned>(value), 8);
    return std::string(text, p) + "u";
}

} // namespace

// Builds the name in one pass, one output character per input byte, then fixes its front and
// checks it against kReserved: "boot-rom.hex" becomes "boot_rom_hex", "3d" becomes "image_3d",
// "-a" becomes "_a" and then "image_a".
std::string cIdentifier(std::string_view text) {
    std::string name;
    // The < 0x80 test keeps only ASCII letters and digits, whatever else the locale lets
    // std::isalnum accept; each byte of a multi-byte character becomes its own '_'.
    for (const char c : text)
        name += std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80
                    ? c
                    : '_';
    // An empty text gives "image_" and a leading digit is kept after the prefix, so from here on
    // name is never empty and name[0] below is in range.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) name = "image_" + name;
    // A leading underscore is the implementation's at file scope.
    if (name[0] == '_') name = "image" + name;
    // An exact, case-sensitive match: "int" becomes "int_" while "INT" stays as it is; a name that
    // got a prefix above starts with "image" and matches no entry.
    if (std::find(kReserved.begin(), kReserved.end(), name) != kReserved.end()) name += '_';
    return name;
}

// Writes the header top to bottom: comment, guard and include, the count and start macros, then
// for each range its address and length macros and its array. With name "fw": guard FW_H,
// FW_RANGES, FW_START, arrays fw_0, fw_1 ... with FW_0_ADDRESS and FW_0_LENGTH.
void writeCArray(const Image& image, OutFile& out, const std::string& name) {
    // The include guard and every macro share this uppercase prefix.
    const std::string macro = upper(name);
    const std::vector<Range>& ranges = image.ranges();
    // The count is singular only for exactly one: "1 range", but "0 ranges" and "3 ranges".
    writeLine(out, "/* " + std::to_string(ranges.size()) +
                       (ranges.size() == 1 ? " range" : " ranges") +
                       " of bytes at their addresses */");
    // The guard wraps everything after the comment, so including the header twice in one
    // translation unit defines nothing twice.
    writeLine(out, "#ifndef " + macro + "_H");
    writeLine(out, "#define " + macro + "_H");
    writeLine(out, "");
    writeLine(out, "#include <stdint.h>");
    writeLine(out, "");
    // The "u" suffix makes the count an unsigned literal; it equals the number of arrays written
    // below.
    writeLine(out, "#define " + macro + "_RANGES " + std::to_string(ranges.size()) + "u");
    // The _START macro is written only when the image holds a start address, so code using the
    // header must allow for it being absent.
    if (image.start()) writeLine(out, "#define " + macro + "_START " + hex32(*image.start()));
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const Range& r = ranges[i];
        // Arrays are numbered by position in image.ranges(), so name_0 is the first range in the
        // image's order.
        const std::string array = name + "_" + std::to_string(i);
        const std::string upperArray = upper(array);
        writeLine(out, "");
        writeLine(out, "#define " + upperArray + "_ADDRESS " + hex32(r.first));
        // The length goes out in decimal, and the array is sized by this macro, so its declared
        // size matches the r.size() bytes written into it.
        writeLine(out, "#define " + upperArray + "_LENGTH " + std::to_string(r.size()) + "u");
        writeLine(out, "static const uint8_t " + array + "[" + upperArray + "_LENGTH] = {");
        // Splits the range into lines of kBytesPerLine, the last taking the remainder: 30 bytes
        // give lines of 12, 12 and 6.
        for (std::size_t at = 0; at < r.size(); at += kBytesPerLine) {
            const std::size_t n = std::min<std::size_t>(kBytesPerLine, r.size() - at);
            // Four spaces of indent and six characters a byte cover "0x", two digits, ',' and a
            // separating space, plus two for the line end; a full line uses 4 + 12 * 5 + 11 = 75
            // characters before its end.
            char* p = out.reserve(4 + 6 * kBytesPerLine + 2);
            *p++ = ' ';
            *p++ = ' ';
            *p++ = ' ';
            *p++ = ' ';
            // A space goes between bytes but not before the first; every byte, the array's last
            // too, is followed by a comma, which C and C++ initializer lists accept.
            for (std::size_t j = 0; j < n; ++j) {
                if (j != 0) *p++ = ' ';
                *p++ = '0';
                *p++ = 'x';
                p = formatHex2(p, r.data[at + j]);
                *p++ = ',';
            }
            // Appends the line end after the last comma and commits the whole line at once.
            out.commit(out.lineEnd(p));
        }
        // Closes the array's initializer; the next range's block starts after a blank line.
        writeLine(out, "};");
    }
    // A blank line, then the #endif that closes the guard opened at the top.
    writeLine(out, "");
    writeLine(out, "#endif");
}

} // namespace pelrec
