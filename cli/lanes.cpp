// SPDX-License-Identifier: MIT
#include "cli/lanes.h"

#include "cli/exits.h"
#include "cli/romsizes.h"
#include "formats/hextext.h"
#include "image/imageops.h"
#include "library/convert.h"

namespace pelrec::cli {
namespace {

// Lane messages print addresses through hexText with 4 as its second argument, the same 4 that
// belowBaseText gets for the below-base message.
std::string hex(std::uint64_t value) {
    return hexText(value, 4);
}

} // namespace

// lanes is cleared only after splitLanes succeeds. If a byte lies below base, the caller's vector
// is left untouched. If a lane does not fit, the vector already holds the lanes before lane k,
// each with its chip.
std::optional<Refusal> splitImage(const Image& image, std::uint32_t base, LaneShape shape,
                                  std::uint32_t rom, std::vector<Lane>& lanes) {
    std::optional<std::vector<Image>> split = splitLanes(image, base, shape.lanes, shape.width);
    // The message names the image's lowest address, as belowBaseText shows it against base.
    if (!split)
        return Refusal{kExitAddress, "data at " + belowBaseText(extent(image)->first, base, 4)};
    lanes.clear();
    for (std::size_t k = 0; k < split->size(); ++k) {
        Image& lane = (*split)[k];
        // dataEnd is one past the lane's last byte, so the message shows end - 1. For example,
        // data at offsets 0 to 0x1FFF gives end 0x2000, and 0x1FFF is printed.
        const std::uint64_t end = dataEnd(lane);
        // With rom 0, each lane gets its own smallest chip, so one split can give its lanes
        // different sizes.
        const std::optional<std::uint32_t> chip = rom != 0 ? rom : smallestRomFor(end);
        if (!chip)
            return Refusal{kExitAddress, "lane " + std::to_string(k) + " holds data up to " +
                                             hex(end - 1) + ", past the largest ROM"};
        // A chip given by rom can be too small. For example, rom 0x8000 with a lane that ends at
        // 0x9000 is refused here.
        if (end > *chip)
            return Refusal{kExitAddress, "lane " + std::to_string(k) + " holds data up to " +
                                             hex(end - 1) + ", past its " + romText(*chip) +
                                             " ROM"};
        // Each lane is moved out, since split is dropped when the function returns.
        lanes.push_back({std::move(lane), *chip});
    }
    return std::nullopt;
}

std::optional<Refusal> joinImages(const std::vector<Image>& lanes, std::uint32_t base, int width,
                                  Image& joined) {
    std::optional<Image> image = joinLanes(lanes, base, width);
    // On this refusal, joined keeps whatever it held before.
    if (!image) return Refusal{kExitAddress, "the joined lanes run past 0xFFFFFFFF"};
    joined = std::move(*image);
    return std::nullopt;
}

// The count is printed twice, and what is the caller's plural noun. For example, (4, "inputs", 3)
// gives "4 lanes need 4 inputs, not 3".
std::string lanesNeed(std::size_t lanes, const char* what, std::size_t given) {
    return std::to_string(lanes) + " lanes need " + std::to_string(lanes) + " " + what + ", not " +
           std::to_string(given);
}

} // namespace pelrec::cli
