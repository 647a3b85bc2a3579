// SPDX-License-Identifier: MIT
// Verilog memory files, as $readmemh reads them and objcopy -O verilog writes
// them: "@ADDR" in words, then one hex number a word, 16 bytes' worth a line;
// a gap of a whole word or more starts a new @ADDR. Comments are Verilog's.
#ifndef PELREC_IMAGE_VMEM_H
#define PELREC_IMAGE_VMEM_H

#include "image/imagebuild.h"
#include "image/words.h"
#include "platform/files.h"

#include <string_view>

namespace pelrec {

// Whether a file that starts so reads as a Verilog memory: its first word
// outside comments is an @ADDR of eight hex digits, as objcopy writes them.
bool looksLikeVmem(std::string_view head);

// Reads the whole input into the image, word w at byte address w * width. A
// word of fewer digits than 2 * width is the number they give (Verilog's
// rule); other words, and data before any @ADDR, are damage, told to the
// diagnostics as warnings and passed over.
Result buildFromVmem(Image& image, InFile& in, const BuildOptions& options, WordShape shape);

// What a writer of words filled in: the words only partly in the image.
struct WordFill {
    std::uint64_t partial = 0;
    std::optional<std::uint64_t> first; // the byte address of the first of them
};

WordFill writeVmem(const Image& image, OutFile& out, WordShape shape, unsigned char fill);

} // namespace pelrec

#endif
