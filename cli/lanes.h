// SPDX-License-Identifier: MIT
// Byte lanes, split's and join's: an image parted into the ROMs of a 16- or
// 32-bit bus, each lane with its ROM size, and lanes interleaved again. Each
// says why it cannot be done, with its exit status; reading and writing files
// is the verbs'.
#ifndef PELREC_CLI_LANES_H
#define PELREC_CLI_LANES_H

#include "cli/messages.h"
#include "image/image.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelrec::cli {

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

// "2 lanes need 2 outputs, not 3".
std::string lanesNeed(std::size_t lanes, const char* what, std::size_t given);

} // namespace pelrec::cli

#endif
