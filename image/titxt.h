// SPDX-License-Identifier: MIT
// TI-TXT, as MSP430 tools and boot loaders read and write it: "@ADDR" lines
// (hex: four digits, at least six above 0xFFFF) each followed by the bytes
// from that address on, as two hex digits each, 16 a line, and "q" at the end.
// It holds no start address.
#ifndef PELREC_IMAGE_TITXT_H
#define PELREC_IMAGE_TITXT_H

#include "image/imagebuild.h"
#include "platform/files.h"

#include <string_view>

namespace pelrec {

// Whether the start of a file reads as TI-TXT: its first word is an @ADDR, and
// no word before its end or a "q" is other than an @ADDR or a hex byte.
bool looksLikeTiTxt(std::string_view head);

// Reads the whole input into the image through the crop and the base. Words
// that are neither, data before any @ADDR and text after "q" are damage, told
// to the diagnostics as warnings and passed over.
Result buildFromTiTxt(Image& image, InFile& in, const BuildOptions& options);

void writeTiTxt(const Image& image, OutFile& out);

} // namespace pelrec

#endif
