// SPDX-License-Identifier: MIT
// The device an image must fit: the regions of its flash that may hold data
// (--flash, a region each for flash, EEPROM, option bytes), the unit its
// programmer writes (--write-size) and the value of an erased byte (--erased).
#ifndef PELREC_CLI_FLASH_H
#define PELREC_CLI_FLASH_H

#include "cli/optionvalues.h"
#include "image/image.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelrec::cli {

struct FlashSettings {
    std::vector<Span> regions;              // none: any address may hold data
    std::optional<std::uint32_t> writeSize; // a power of two
    std::optional<unsigned char> erased;
    unsigned char erasedValue() const { return erased.value_or(0xFF); }
};

inline const NumberRange kWriteSizeRange{
    1,
    65536,
    {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536},
    "a power of two, 1 to 65536"};

// The regions, the write size's units and every address said are in the
// input's own addresses. An image read from a text input with --base holds
// them less the base: shift is what brings an image address back (0 for a
// binary input, whose bytes lie at the base, and for a merge).

// The first data byte outside every region, and the region nearest it;
// nothing when all the data lies in the regions or none is given.
struct OutsideFlash {
    std::uint32_t address; // the input's own
    std::uint32_t at;      // the image's, for the file and line its byte came from
    Span nearest;
};
std::optional<OutsideFlash> outsideFlash(const Image& image, const std::vector<Span>& regions,
                                         std::uint32_t shift = 0);

// What the command says of it: "data at 0x20000000 lies outside the flash; the
// nearest region is 0x8000000-0x801FFFF".
std::string outsideText(const OutsideFlash& outside);

// Pads every range with value, its start down and its end up to a multiple of
// n, as far as the next byte already set: what a programmer that writes whole
// units of n bytes writes.
void padToWriteSize(Image& image, std::uint32_t n, unsigned char value, std::uint32_t shift = 0);

// The bytes of a region that hold data.
std::uint64_t bytesUsed(const Image& image, const Span& region, std::uint32_t shift = 0);

// "flash 0x8000000-0x801FFFF: 40 of 131072 bytes used (0%)"
std::string regionUseText(const Image& image, const Span& region, std::uint32_t shift = 0);

} // namespace pelrec::cli

#endif
