// SPDX-License-Identifier: MIT
// The chores around a ROM as the command does them on an image that is read:
// byte lanes with each lane's ROM size, a byte swap, a checksum written in, and
// a comparison told as its differing ranges. Each says why it cannot be done,
// with the exit status that goes with it; reading and writing files is the
// caller's.
#ifndef PELREC_CLI_CHORES_H
#define PELREC_CLI_CHORES_H

#include "image/image.h"
#include "image/imageops.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelrec::cli {

// Why a chore was not done: what the command says after "pelrec: FILE: ", and
// its exit status.
struct Refusal {
    int status;
    std::string what;
};

// --- Byte lanes ---------------------------------------------------------------

struct LaneShape {
    int lanes = 2; // 2 or 4
    int width = 1; // bytes per lane word, 1 or 2
};

struct Lane {
    Image image;       // at offsets from 0
    std::uint32_t rom; // the chip's size in bytes
};

// Splits the image, whose offset 0 lies at base, into its lanes. Each lane's
// ROM is rom, or for 0 the smallest that holds that lane's data. Refused when
// a byte lies below base or a lane does not fit its ROM.
std::optional<Refusal> splitImage(const Image& image, std::uint32_t base, LaneShape shape,
                                  std::uint32_t rom, std::vector<Lane>& lanes);

// The lanes interleaved again, words of width bytes, placed at base.
std::optional<Refusal> joinImages(const std::vector<Image>& lanes, std::uint32_t base, int width,
                                  Image& joined);

// --- Byte swap ----------------------------------------------------------------

// Moves every byte to its address XOR (width - 1); never refused.
std::optional<Refusal> swapImage(Image& image, int width);

// --- Checksums ----------------------------------------------------------------

struct ChecksumPlace {
    ChecksumKind kind;
    std::uint32_t at;
};

// "sum16-le@0x7FFE": KIND@ADDR with KIND sum16-le, sum16-be, crc32-le or
// crc32-be and ADDR as --base takes it. Nothing for any other text.
std::optional<ChecksumPlace> checksumNamed(std::string_view text);
// The kinds, for --help and usage messages: "sum16-le sum16-be crc32-le crc32-be".
std::string checksumKindNames();

// Writes the checksum of the image's bytes from its first byte up to place.at
// - 1 (gaps as fill) at place.at. Refused with status 4 where bytes other than
// the fill are there already, as a usage error where the place lies below the
// first byte or runs past 0xFFFFFFFF.
std::optional<Refusal> writeChecksum(Image& image, ChecksumPlace place, unsigned char fill);

// --- Comparison ---------------------------------------------------------------

constexpr std::size_t kShownDifferences = 16;
constexpr std::size_t kShownBytes = 16; // of each side of one range

// The report of where two images differ at their own addresses inside the
// window (everywhere when it is empty), gaps differing unless fill says what
// they hold: a line each for the first kShownDifferences ranges,
// "0x0100-0x0103: 12 34 56 78 / FF FF -- --" (a's bytes, then b's, -- where
// one holds none; at most kShownBytes of each, then "..."), a line for start
// addresses that differ ("start address: 0x8000101 / none"), a last line with
// the count, "3 ranges differ, 12 bytes", and where every difference is a gap
// facing one same byte, how --fill counts it. Empty when they agree.
std::string differenceReport(const Image& a, const Image& b, std::optional<unsigned char> fill,
                             const std::vector<Span>& window = {});

} // namespace pelrec::cli

#endif
