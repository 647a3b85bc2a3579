// SPDX-License-Identifier: MIT
// convert's and merge's --swap and --checksum on the image read: a byte swap,
// and a checksum written in. Each says why it cannot be done, with its exit
// status.
#ifndef PELREC_CLI_SWAPANDCHECKSUM_H
#define PELREC_CLI_SWAPANDCHECKSUM_H

#include "cli/messages.h"
#include "formats/formats.h"
#include "image/image.h"
#include "image/imageops.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelrec::cli {

struct ConvertSettings;

// Moves every byte to its address XOR (width - 1); never refused.
std::optional<Refusal> swapImage(Image& image, int width);

struct ChecksumPlace {
    ChecksumKind kind;
    std::uint32_t at;
};

// "sum16-le@0x7FFE": KIND@ADDR with KIND sum16-le, sum16-be, crc32-le or
// crc32-be and ADDR as --base takes it. Nothing for any other text.
std::optional<ChecksumPlace> parseChecksum(std::string_view text);
// The kinds, for --help and usage messages: "sum16-le sum16-be crc32-le crc32-be".
std::string checksumKindNames();

// Writes the checksum of the image's bytes from its first byte up to place.at
// - 1 (gaps as fill) at place.at. Refused with status 4 where bytes other than
// the fill are there already, as a usage error where the place lies below the
// first byte or runs past 0xFFFFFFFF.
std::optional<Refusal> writeChecksum(Image& image, ChecksumPlace place, unsigned char fill);

// The settings' --swap, then --checksum (so that the checksum is of the bytes
// as the ROM holds them), on the image read for an output in the format to; a
// refusal is told under name and its status returned.
int swapAndChecksum(Image& image, const ConvertSettings& settings, const std::string& name,
                    Format to);

} // namespace pelrec::cli

#endif
