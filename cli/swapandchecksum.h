// SPDX-License-Identifier: MIT
// convert's and merge's --swap and --checksum on the image read: a byte swap,
// and a checksum written in. Each says why it cannot be done, with its exit
// status.
#ifndef PELREC_CLI_SWAPANDCHECKSUM_H
#define PELREC_CLI_SWAPANDCHECKSUM_H

#include "cli/messages.h"
#include "formats/formats.h"
#include "image/checksums.h"
#include "image/image.h"
#include "image/imageops.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelrec::cli {

struct ConvertSettings;
struct Placement;

// Moves every byte to its address XOR (width - 1); never refused.
std::optional<Refusal> swapImage(Image& image, int width);

// A checksum and where it goes, in the input's own addresses.
struct ChecksumPlace {
    ChecksumAlgorithm algorithm;
    bool littleEndian = true; // the order its bytes are stored in
    std::uint32_t at = 0;
    std::optional<Span> covers; // KIND:FIRST-LAST; else from the first byte up to at - 1
};

// "crc32-le@0x7FFC", "CRC-16/MODBUS-be:0x0-0x7FFD@0x7FFE": KIND[:FIRST-LAST]@ADDR,
// KIND a checksum's name with -le or -be where its value is more than one
// byte. Nothing, with why, for any other text, and for a range that covers
// the checksum's own bytes.
std::optional<ChecksumPlace> parseChecksum(std::string_view text, std::string* why = nullptr);
// A checksum's name with no place: "crc32", "CRC-16/XMODEM" (info --checksum).
std::optional<ChecksumAlgorithm> parseChecksumName(std::string_view text, std::string* why);
// The short kinds, for --help: "sum8 sum16 ... stm32-crc".
std::string checksumKindNames();

// The value of the algorithm over size bytes of the image from first (gaps as fill).
std::uint64_t checksumOver(const Image& image, const ChecksumAlgorithm& algorithm,
                           std::uint32_t first, std::uint64_t size, unsigned char fill);

// Writes the checksum at place.at, over place.covers or from first (the
// binary output's first byte, else the image's) up to place.at - 1, gaps as
// fill. shift is what the image's addresses lie below the input's own.
// Refused with status 4 where bytes other than the fill are there already,
// with status 5 where the place or the range lies below first or the base, or
// runs past 0xFFFFFFFF.
std::optional<Refusal> writeChecksum(Image& image, const ChecksumPlace& place, unsigned char fill,
                                     std::optional<std::uint32_t> first = std::nullopt,
                                     std::uint32_t shift = 0);

// The settings' --swap, then --checksum (so that the checksum is of the bytes
// as the ROM holds them), on the image read for an output in the format to; a
// refusal is told under name and its status returned.
int swapAndChecksum(Image& image, const ConvertSettings& settings, const std::string& name,
                    Format to, const Placement& placement);

} // namespace pelrec::cli

#endif
