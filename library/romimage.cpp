// SPDX-License-Identifier: MIT
#include "romimage.h"

#include <cstring>

namespace pelrec {

RomImage::RomImage(std::uint32_t bytes) : huge_(bytes >= kHugeFrom ? mapHugePage(bytes) : nullptr) {
    if (huge_ == nullptr) plain_.reset(new unsigned char[bytes]);
    std::memset(data(), 0xFF, bytes);
}

RomImage::~RomImage() {
    if (huge_ != nullptr) unmapHugePage(huge_);
}

} // namespace pelrec
