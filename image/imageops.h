// SPDX-License-Identifier: MIT
// The chores around a ROM, as plain functions over images: byte lanes, byte
// swaps, sums and CRC-32, a checksum written into the image, and a comparison of
// two images. Where they look at "the image a binary conversion would write",
// they take its window: size bytes from first on, fill where no byte is.
#ifndef PELREC_IMAGEOPS_H
#define PELREC_IMAGEOPS_H

#include "image/image.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace pelrec {

// --- Byte lanes ---------------------------------------------------------------

// Splits the image into lanes lanes (2 or 4) of width-byte words (1 or 2): the
// byte at offset o from base goes to lane (o / width) mod lanes, at offset
// (o / (width * lanes)) * width + o mod width. Nothing when a byte lies below
// base.
std::optional<std::vector<Image>> splitLanes(const Image& image, std::uint32_t base, int lanes,
                                             int width);
// The reverse: the lanes interleaved, placed at base. Nothing when a byte would
// lie past 0xFFFFFFFF.
std::optional<Image> joinLanes(const std::vector<Image>& lanes, std::uint32_t base, int width);

// --- Byte swap ----------------------------------------------------------------

// Moves the byte at address A to A XOR (width - 1), width 2 or 4: the bytes of
// each word aligned to its address reversed. A byte not there stays missing at
// its swapped place; the start address does not move.
void swapBytes(Image& image, int width);

// Puts fill where a width-byte word aligned to its address holds some bytes
// and not others, as a binary output holds them before a swap.
void fillPartWords(Image& image, int width, unsigned char fill);

// --- Sums ---------------------------------------------------------------------

struct Sums {
    std::uint8_t sum8;   // all bytes added, modulo 256
    std::uint16_t sum16; // modulo 65536
    std::uint32_t crc32; // as zlib's crc32() computes it
};

Sums sumsOf(const Image& image, std::uint32_t first, std::uint64_t size, unsigned char fill);

// --- Checksums written into the image -------------------------------------------

enum class ChecksumKind { Sum16Le, Sum16Be, Crc32Le, Crc32Be };
constexpr int checksumBytes(ChecksumKind kind) {
    return kind == ChecksumKind::Sum16Le || kind == ChecksumKind::Sum16Be ? 2 : 4;
}

// Where a checksum could not go: the bytes already there that differ from the
// fill (first..last), or nothing for a place outside the address space or below
// first.
struct ChecksumRefusal {
    std::optional<Span> occupied;
};

// Writes at address at the checksum of the window from first up to at - 1
// (gaps count as fill), low or high byte first. Bytes already at those places
// stand in the way unless they hold the fill.
std::optional<ChecksumRefusal> insertChecksum(Image& image, ChecksumKind kind, std::uint32_t at,
                                              std::uint32_t first, unsigned char fill,
                                              Origin origin = {});

// --- Comparison ---------------------------------------------------------------

struct Comparison {
    std::vector<Span> differences; // lowest first
    // Where every differing byte is one an image has not, facing this one
    // value in the other (an erased chip's dump against its sparse file).
    std::optional<unsigned char> gapsFacing;
};

// Where two images differ at their own addresses, inside the window (every
// address when empty; spans in any order). A byte one holds and the other not
// differs, unless fill says what the gaps hold.
Comparison compareImages(const Image& a, const Image& b, std::optional<unsigned char> fill,
                         const std::vector<Span>& window = {});

// The n bytes from first on as the image holds them: nothing at a gap.
std::vector<std::optional<unsigned char>> bytesAt(const Image& image, std::uint32_t first,
                                                  std::size_t n);

// The n bytes of the window from first on, to show what differs.
std::vector<unsigned char> windowBytes(const Image& image, std::uint32_t first, std::size_t n,
                                       unsigned char fill);

} // namespace pelrec

#endif
