// SPDX-License-Identifier: MIT
// The values the command's options and arguments take, read from their texts:
// numbers, --crop's spans, and merge's NAME@ADDR inputs. Every number, of
// every option and of @ADDR, is read by one grammar and refused by the same
// messages, which give the text as typed.
#ifndef PELREC_CLI_OPTIONVALUES_H
#define PELREC_CLI_OPTIONVALUES_H

#include "image/image.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelrec::cli {

// The values a numeric option takes: least to most, or only those listed.
struct NumberRange {
    std::uint32_t least;
    std::uint32_t most;
    std::vector<std::uint32_t> only; // empty: every value from least to most
    const char* told;                // as messages say it: "1 to 255", "2 or 4"
    bool holds(std::uint64_t value) const;
};

inline const NumberRange kAddressRange{0, 0xFFFFFFFF, {}, "0 to 0xFFFFFFFF"};
inline const NumberRange kByteRange{0, 0xFF, {}, "0x00 to 0xFF"};
inline const NumberRange kRecordBytesRange{1, 255, {}, "1 to 255"};
inline const NumberRange kSwapRange{2, 4, {2, 4}, "2 or 4"};
inline const NumberRange kLanesRange{2, 4, {2, 4}, "2 or 4"};
inline const NumberRange kLaneWidthRange{1, 2, {1, 2}, "1 or 2"};
inline const NumberRange kWordWidthRange{1, 8, {1, 2, 4, 8}, "1, 2, 4 or 8"};
inline const NumberRange kAddressUnitRange{2, 4, {2, 4}, "2 or 4"};

// A number's value, or what is wrong with its text, said after the option's
// name: "2.0 is not a number: '.' is not a decimal digit", "256 is out of
// range: 1 to 255".
struct NumberRead {
    std::optional<std::uint32_t> value;
    std::string wrong;
};

// Decimal digits, or 0x and hex digits, 0b and binary ones, 0o and octal ones
// (either case); a leading zero is decimal's, never octal. No sign, no space.
NumberRead readNumber(std::string_view text, const NumberRange& range);

// An address, up to 32 bits.
std::optional<std::uint32_t> parseAddress(std::string_view text);

// "FIRST-LAST", two addresses, FIRST not above LAST (--crop); else what is
// wrong with it.
struct SpanRead {
    std::optional<Span> span;
    std::string wrong;
};
SpanRead readSpan(std::string_view text);
std::optional<Span> parseSpan(std::string_view text);

// A merge input: its name, and after the last '@' the address of a binary
// input's first byte ("boot.bin@0x08000000"). Text there that starts with a
// digit is meant as an address: where it is not one, wrong says why. Any other
// word is a name whole.
struct PlacedInput {
    std::string path;
    std::optional<std::uint32_t> at;
    std::string wrong;
};
PlacedInput parsePlacedInput(const std::string& word);

} // namespace pelrec::cli

#endif
