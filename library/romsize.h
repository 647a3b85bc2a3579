#ifndef PELREC_ROMSIZE_H
#define PELREC_ROMSIZE_H

#include <cstdint>

namespace pelrec {

constexpr std::uint32_t kMaxRom = 0x100000; // 1 MiB, the largest ROM the tool handles
// The highest address at which h2m and m2h let a record start (h2b tests
// against the ROM size instead).
constexpr std::uint32_t kMaxAddress = kMaxRom - 1;

// Byte count for a ROM size text ("16k" ... "1024k"); exact and case-sensitive,
// every other text (empty or missing included) means 1 MiB.
std::uint32_t romsize(const char* text);

} // namespace pelrec

#endif
