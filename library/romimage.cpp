// SPDX-License-Identifier: MIT
#include "library/romimage.h"

#include <cstring>

namespace pelrec {

RomImage::RomImage(std::uint32_t bytes)
    : bytes_(bytes), huge_(bytes >= kHugePagesFrom ? mapHugePages(bytes) : nullptr) {
    if (huge_ == nullptr) plain_.reset(new unsigned char[bytes]);
    // Every byte starts as 0xFF, which h2b writes out wherever no data record stored a value.
    std::memset(data(), 0xFF, bytes);
}

RomImage::~RomImage() {
    if (huge_ != nullptr) unmapHugePages(huge_, bytes_);
}

} // namespace pelrec
