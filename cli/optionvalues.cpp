// SPDX-License-Identifier: MIT
#include "cli/optionvalues.h"

#include "cli/messages.h"
#include "formats/hextext.h"

namespace pelrec::cli {
namespace {

// prefix is how many characters to skip before the digits; name is what messages call the radix.
struct Radix {
    unsigned base;
    std::size_t prefix; // its length
    const char* name;
};

// The radix a prefix names; none is decimal, leading zeros and all.
Radix radixOf(std::string_view text) {
    if (text.size() >= 2 && text[0] == '0') {
        // The OR with 0x20 folds the letter's case, so "0X1F" is hex. "010" is decimal ten, and a
        // lone "0" is decimal.
        switch (text[1] | 0x20) {
        case 'x':
            return {16, 2, "hex"};
        case 'b':
            return {2, 2, "binary"};
        case 'o':
            return {8, 2, "octal"};
        default:
            break;
        }
    }
    return {10, 0, "decimal"};
}

// A decimal address of more than one digit is told in hex too, as every
// message about it says it: "134217728 (0x8000000)".
bool toldInHex(std::string_view text, std::optional<std::uint64_t> value) {
    // For example, "16" is told in hex too, while "9", "0x10" and an overflowed value are not.
    return value && *value >= 10 && radixOf(text).base == 10;
}

std::string typedAddress(std::string_view text, std::optional<std::uint64_t> value) {
    const std::string typed = escaped(std::string(text));
    return toldInHex(text, value) ? typed + " (" + hexText(*value) + ")" : typed;
}

unsigned digitValue(char c) {
    const char lower = static_cast<char>(c | 0x20);
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (lower >= 'a' && lower <= 'f') return static_cast<unsigned>(lower - 'a' + 10);
    // 99 is above every radix's base, so any non-digit fails the digit >= base test. Letters count
    // only for hex, since a, b and c are already at or above 2, 8 and 10.
    return 99;
}

// The character that starts at text[at] as a message shows it: a UTF-8
// sequence whole, any other byte that is not plain text as \xNN.
std::string characterAt(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // Plain ASCII goes through escaped, so a control character shows as \n or \xNN.
    if (byte < 0x80) return escaped(std::string(1, text[at]));
    // Lead bytes 0xC2–0xDF start two-byte sequences, 0xE0–0xEF three-byte ones and 0xF0–0xF4
    // four-byte ones. Continuation bytes, 0xC0, 0xC1 and 0xF5 up get length 0 and are shown as
    // \xNN.
    const std::size_t length = byte >= 0xF0 && byte < 0xF5   ? 4
                               : byte >= 0xE0 && byte < 0xF0 ? 3
                               : byte >= 0xC2 && byte < 0xE0 ? 2
                                                             : 0;
    // The sequence is shown whole only when all its bytes are present and each trailing one has
    // the form 10xxxxxx.
    bool whole = length != 0 && at + length <= text.size();
    for (std::size_t i = 1; whole && i < length; ++i)
        whole = (static_cast<unsigned char>(text[at + i]) & 0xC0) == 0x80;
    if (whole) return std::string(text.substr(at, length));
    // hexText's first two characters are dropped, leaving the two digits after \x.
    return "\\x" + hexText(byte, 2).substr(2);
}

// The digits' value, nothing past 64 bits; bad is where the first that is not
// a digit of the radix stands, or npos.
std::optional<std::uint64_t> digitsValue(std::string_view digits, unsigned base, std::size_t& bad) {
    std::optional<std::uint64_t> value = 0;
    bad = std::string_view::npos;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const unsigned digit = digitValue(digits[i]);
        if (digit >= base) {
            bad = i;
            return std::nullopt;
        }
        // value * base + digit overflows exactly when value > (MAX - digit) / base. The value is
        // then dropped, but the scan goes on, so "99999999999999999999x" still reports 'x' rather
        // than the range.
        if (value && *value > (UINT64_MAX - digit) / base) value.reset();
        if (value) *value = *value * base + digit;
    }
    return value;
}

} // namespace

// A value must lie from least to most and, when only is not empty, equal one listed value. For
// example, 3 is within 1 to 8 but is refused by kWordWidthRange.
bool NumberRange::holds(std::uint64_t value) const {
    if (value < least || value > most) return false;
    for (const std::uint32_t each : only)
        if (each == value) return true;
    return only.empty();
}

NumberRead readNumber(std::string_view text, const NumberRange& range) {
    if (text.empty()) return {std::nullopt, "an empty value is not a number"};
    const std::string typed = escaped(std::string(text));
    const auto notANumber = [&typed](const std::string& why) {
        return NumberRead{std::nullopt, typed + " is not a number: " + why};
    };
    // A lone "-" is not refused as a sign. It reaches the digit scan and gets "'-' is not a
    // decimal digit".
    if (text.size() > 1 && (text[0] == '-' || text[0] == '+'))
        return notANumber("no sign is taken");
    const Radix radix = radixOf(text);
    const std::string_view digits = text.substr(radix.prefix);
    // For example, "0x" gives "0x is not a number: no hex digits after 0x".
    if (digits.empty())
        return notANumber(std::string("no ") + radix.name + " digits after " +
                          std::string(text.substr(0, radix.prefix)));
    std::size_t bad = 0;
    const std::optional<std::uint64_t> value = digitsValue(digits, radix.base, bad);
    if (bad != std::string_view::npos)
        return notANumber("'" + characterAt(digits, bad) + "' is not a " + radix.name + " digit");
    // Overflow past 64 bits and a value outside the range share this message. Only kAddressRange
    // itself, matched by address, adds the hex form of a decimal value.
    if (!value || !range.holds(*value))
        return {std::nullopt, (&range == &kAddressRange ? typedAddress(text, value) : typed) +
                                  " is out of range: " + range.told};
    // holds has kept the value at or below most, a 32-bit field, so the cast keeps every bit.
    return {static_cast<std::uint32_t>(*value), ""};
}

std::optional<std::uint32_t> parseAddress(std::string_view text) {
    return readNumber(text, kAddressRange).value;
}

SpanRead readSpan(std::string_view text) {
    const std::string notASpan = " is not FIRST-LAST, two addresses in order";
    // The first dash splits the text. Since signs are refused, a second dash lands in LAST and is
    // reported there as not a digit.
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == text.size())
        return {std::nullopt, escaped(std::string(text)) + notASpan};
    const NumberRead first = readNumber(text.substr(0, dash), kAddressRange);
    if (!first.value) return {std::nullopt, first.wrong};
    const NumberRead last = readNumber(text.substr(dash + 1), kAddressRange);
    if (!last.value) return {std::nullopt, last.wrong};
    if (*first.value > *last.value) {
        // If either side is decimal and 10 or more, the reversed span is repeated in hex. For
        // example, "200-100" gets both values in hex before the refusal.
        const bool inDecimal = toldInHex(text.substr(0, dash), first.value) ||
                               toldInHex(text.substr(dash + 1), last.value);
        return {
            std::nullopt,
            escaped(std::string(text)) +
                (inDecimal ? " (" + hexText(*first.value) + "-" + hexText(*last.value) + ")" : "") +
                notASpan};
    }
    return {Span{*first.value, *last.value}, ""};
}

std::optional<Span> parseSpan(std::string_view text) {
    return readSpan(text).span;
}

PlacedInput parsePlacedInput(const std::string& word) {
    // The last '@' splits, so a name may itself hold '@'. Only a digit after it marks an address,
    // so "a@b", "@1" and "x@" stay whole names.
    const std::size_t sign = word.rfind('@');
    if (sign == std::string::npos || sign == 0 || sign + 1 == word.size() || word[sign + 1] < '0' ||
        word[sign + 1] > '9')
        return {word, std::nullopt, ""};
    const NumberRead at = readNumber(std::string_view(word).substr(sign + 1), kAddressRange);
    // When the address is bad, the whole word is kept as the path, with wrong saying why. For
    // example, "f@12z" keeps "f@12z".
    if (!at.value) return {word, std::nullopt, at.wrong};
    // For example, "boot.bin@0x08000000" gives the path "boot.bin" at 0x08000000.
    return {word.substr(0, sign), at.value, ""};
}

} // namespace pelrec::cli
