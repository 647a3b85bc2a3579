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

// Reverses the bytes of every word of width bytes (2 or 4), words counted from
// the image's lowest address. When a word is only partly there, nothing changes
// and its address is returned.
std::optional<std::uint32_t> swapBytes(Image& image, int width);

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

struct Difference {
    std::uint32_t first;
    std::uint32_t last;
};

// The ranges where the windows of two images differ, lowest first.
std::vector<Difference> compareImages(const Image& a, const Image& b, std::uint32_t first,
                                      std::uint64_t size, unsigned char fill);

// The n bytes of the window from first on, to show what differs.
std::vector<unsigned char> windowBytes(const Image& image, std::uint32_t first, std::size_t n,
                                       unsigned char fill);

} // namespace pelrec

#endif
