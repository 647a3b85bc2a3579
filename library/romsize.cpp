// SPDX-License-Identifier: MIT
#include "library/romsize.h"

#include <cstring>

namespace pelrec {

// The table also holds sizes above kMaxRom ("2M" and up); the bound skips them, so those texts
// give 0 here, just like unknown text.
std::uint32_t knownRomsize(const char* text) {
    if (text == nullptr) return 0;
    for (const auto& size : kRomSizes) {
        if (size.bytes <= kMaxRom && std::strcmp(text, size.name) == 0) return size.bytes;
    }
    return 0;
}

std::uint32_t romsize(const char* text) {
    const std::uint32_t bytes = knownRomsize(text);
    return bytes != 0 ? bytes : kMaxRom;
}

} // namespace pelrec
