// SPDX-License-Identifier: MIT
// What the command takes for a file where its options leave it open (the
// output's name, a binary output's ROM; the input's format is io.h's
// formatOf), and the values its options take.
#ifndef PELREC_CLI_CHOICES_H
#define PELREC_CLI_CHOICES_H

#include "formats/formats.h"
#include "image/image.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pelrec::cli {

// The path with its extension replaced by the format's name ("-" stays "-").
std::string outputName(const std::string& path, Format format);

// The ROM sizes the command takes: the library's, then 2M 4M 8M 16M for
// binary outputs, smallest first.
struct CommandRom {
    const char* name;
    std::uint32_t bytes;
};
inline constexpr CommandRom kCommandRoms[] = {
    {"16k", 0x4000},   {"32k", 0x8000},   {"64k", 0x10000},    {"128k", 0x20000},
    {"256k", 0x40000}, {"512k", 0x80000}, {"1024k", 0x100000}, {"2M", 0x200000},
    {"4M", 0x400000},  {"8M", 0x800000},  {"16M", 0x1000000},
};

// ROM size texts as the command takes them: the table's, also with a capital
// K, or 1M. 0 for any other text.
std::uint32_t romNamed(std::string text);
// The valid texts, for a usage message: "16k 32k ... 16M".
std::string romNames();
// The smallest ROM that holds addresses up to end (exclusive); nothing when
// none does.
std::optional<std::uint32_t> smallestRomFor(std::uint64_t end);
// "16 KiB", "2 MiB": a ROM's size as messages say it.
std::string romText(std::uint32_t bytes);

// "0x…" hex or decimal, up to 32 bits.
std::optional<std::uint32_t> addressNamed(const std::string& text);
// "FIRST-LAST", two addresses, FIRST not above LAST (--crop).
std::optional<Span> spanNamed(const std::string& text);

// A merge input: its name, and after the last '@' the address of a binary
// input's first byte, where that text is an address ("boot.bin@0x08000000");
// else the whole is the name.
struct PlacedInput {
    std::string path;
    std::optional<std::uint32_t> at;
};
PlacedInput placedInput(const std::string& word);

} // namespace pelrec::cli

#endif
