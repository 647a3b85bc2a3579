// SPDX-License-Identifier: MIT
// An image as a C header: one static const uint8_t array a range, 12 bytes a
// line, with its address and length (and the image's start address) as
// macros, under an include guard; valid C and C++ that compilers accept with
// their strictest warnings.
#ifndef PELREC_IMAGE_CARRAY_H
#define PELREC_IMAGE_CARRAY_H

#include "image/image.h"
#include "platform/files.h"

#include <string>
#include <string_view>

namespace pelrec {

// A C identifier made of text: each character that cannot be in one becomes
// '_', a leading digit gets "image_" before it, a keyword a '_' after it.
std::string cIdentifier(std::string_view text);

// name must be a cIdentifier: arrays are name_0, name_1 ..., macros NAME_...
void writeCArray(const Image& image, OutFile& out, const std::string& name);

} // namespace pelrec

#endif
