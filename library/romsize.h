// SPDX-License-Identifier: MIT
#ifndef PELREC_ROMSIZE_H
#define PELREC_ROMSIZE_H

#include <cstdint>

namespace pelrec {

constexpr std::uint32_t kMaxRom = 0x100000; // 1 MiB, the largest ROM the tool handles
// The highest address at which h2m and m2h let a record start (h2b tests
// against the ROM size instead).
constexpr std::uint32_t kMaxAddress = kMaxRom - 1;

struct RomSize {
    const char* name;
    std::uint32_t bytes;
};

// Every ROM size by its text, smallest first, one table for all: the
// library's calls take those up to kMaxRom, the command the larger ones too,
// for binary outputs.
inline constexpr RomSize kRomSizes[] = {
    {"16k", 0x4000},   {"32k", 0x8000},   {"64k", 0x10000},    {"128k", 0x20000},
    {"256k", 0x40000}, {"512k", 0x80000}, {"1024k", 0x100000}, {"2M", 0x200000},
    {"4M", 0x400000},  {"8M", 0x800000},  {"16M", 0x1000000},
};

// Byte count for a ROM size text of the table up to kMaxRom, exact and
// case-sensitive; 0 for any other text.
std::uint32_t knownRomsize(const char* text);

// Byte count for a ROM size text ("16k" ... "1024k"); exact and case-sensitive,
// every other text (empty or missing included) means 1 MiB.
std::uint32_t romsize(const char* text);

} // namespace pelrec

#endif
