// SPDX-License-Identifier: MIT
// The values the command's options and arguments take, read from their texts:
// addresses, --crop's spans, and merge's NAME@ADDR inputs.
#ifndef PELREC_CLI_OPTIONVALUES_H
#define PELREC_CLI_OPTIONVALUES_H

#include "image/image.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pelrec::cli {

// "0x…" hex or decimal, up to 32 bits.
std::optional<std::uint32_t> parseAddress(const std::string& text);
// "FIRST-LAST", two addresses, FIRST not above LAST (--crop).
std::optional<Span> parseSpan(const std::string& text);

// A merge input: its name, and after the last '@' the address of a binary
// input's first byte, where that text is an address ("boot.bin@0x08000000");
// else the whole is the name.
struct PlacedInput {
    std::string path;
    std::optional<std::uint32_t> at;
};
PlacedInput parsePlacedInput(const std::string& word);

} // namespace pelrec::cli

#endif
