// SPDX-License-Identifier: MIT
// An image as a terminal shows it: lines of an address, 16 bytes in hex and
// the same bytes as ASCII, aligned to 16-byte boundaries, with a gap of any
// size between two ranges as one line. Every line fits 80 columns.
#ifndef PELREC_IMAGE_DUMP_H
#define PELREC_IMAGE_DUMP_H

#include "image/image.h"

#include <functional>
#include <string_view>

namespace pelrec {

// Calls line() with each line of the dump, without its line end.
void dumpImage(const Image& image, const std::function<void(std::string_view)>& line);

} // namespace pelrec

#endif
