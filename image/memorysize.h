// SPDX-License-Identifier: MIT
// A count of bytes that are in memory, from the 64-bit arithmetic of
// addresses: the same type where std::size_t has 64 bits (so no cast there to
// warn about), a narrowing one where it has 32, on which such a count fits.
#ifndef PELREC_MEMORYSIZE_H
#define PELREC_MEMORYSIZE_H

#include <cstddef>

namespace pelrec {

template <class Count> constexpr std::size_t memorySize(Count bytes) {
    return static_cast<std::size_t>(bytes);
}

} // namespace pelrec

#endif
