// SPDX-License-Identifier: MIT
// ELF executables of any class and byte order as images, read with libelf: the
// contents of every allocated section that has contents, at its load address
// (the physical address its segment gives it), and the entry point as the
// start address, as objcopy writes them to Intel HEX.
#ifndef PELREC_ELFIMAGE_H
#define PELREC_ELFIMAGE_H

#include "image/imagebuild.h"
#include "platform/files.h"

#include <cstddef>

namespace pelrec {

// Whether a file that starts with these bytes is ELF: its magic number.
bool looksLikeElf(const char* head, std::size_t n);

// Reads the whole input and puts its sections through the crop and the base
// (subtracted, as from a text input's addresses) into the image. A file libelf
// cannot read, or one with nothing to load, is told to the diagnostics and
// gives kFileError; a section past 0xFFFFFFFF kAddressError.
Result buildFromElf(Image& image, InFile& in, const BuildOptions& options);

} // namespace pelrec

#endif
