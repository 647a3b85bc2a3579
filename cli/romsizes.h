// SPDX-License-Identifier: MIT
// The ROM sizes the command takes (--rom) and chooses for a binary output.
#ifndef PELREC_CLI_ROMSIZES_H
#define PELREC_CLI_ROMSIZES_H

#include "image/image.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pelrec::cli {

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
std::uint32_t parseRom(std::string text);
// The valid texts, for a usage message: "16k 32k ... 16M".
std::string romNames();
// The smallest ROM that holds addresses up to end (exclusive); nothing when
// none does.
std::optional<std::uint32_t> smallestRomFor(std::uint64_t end);
// One past the highest address holding a byte, what a ROM must reach to hold
// the image; 0 when there is none.
std::uint64_t dataEnd(const Image& image);
// "16 KiB", "2 MiB": a ROM's size as messages say it.
std::string romText(std::uint32_t bytes);

} // namespace pelrec::cli

#endif
