// SPDX-License-Identifier: MIT
// The ROM image h2b fills: as many bytes as the ROM, 0xFF throughout until
// records are stored in it, made before the output is emptied.
#ifndef PELREC_ROMIMAGE_H
#define PELREC_ROMIMAGE_H

#include "library/romsize.h"
#include "platform/largebuffer.h"
#include "platform/system.h"

#include <cstdint>
#include <memory>

namespace pelrec {

// An image from kHugePagesFrom on goes in one huge page where the system offers
// them: in small pages 1 MiB costs 256 page faults, which on a virtual machine
// can take longer than the whole conversion. Smaller images get a plain
// allocation, as does any image when no huge page can be mapped (and on
// Windows, which has none without a privilege that programs seldom hold).
class RomImage {
  public:
    explicit RomImage(std::uint32_t bytes);
    ~RomImage();
    RomImage(const RomImage&) = delete;
    RomImage& operator=(const RomImage&) = delete;

    unsigned char* data() { return huge_ != nullptr ? huge_ : plain_.get(); }

  private:
    static_assert(kMaxRom <= kHugePage, "every image fits the one page");

    std::uint32_t bytes_;
    unsigned char* huge_;
    std::unique_ptr<unsigned char[]> plain_;
};

} // namespace pelrec

#endif
