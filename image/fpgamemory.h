// SPDX-License-Identifier: MIT
// Memory initialisation files of FPGA tools: Intel's MIF and Xilinx's COE.
// Both describe a memory of depth words from address 0, every word of it: the
// image's words, and fill where it has none.
#ifndef PELREC_IMAGE_FPGAMEMORY_H
#define PELREC_IMAGE_FPGAMEMORY_H

#include "image/vmem.h"
#include "image/words.h"
#include "platform/files.h"

#include <cstdint>

namespace pelrec {

// The words from 0 to the image's last one; at least rom bytes' worth.
std::uint64_t memoryDepth(const Image& image, int width, std::uint64_t rom);

// MIF: a header, then the image's words 16 bytes' worth a line ("0020: 01 02
// ...;"), each gap of fill as one line ("[0000..001F]: FF;").
WordFill writeMif(const Image& image, OutFile& out, WordShape shape, std::uint64_t depth,
                  unsigned char fill);

// COE: the radix, then every word as one vector, 16 bytes' worth a line.
WordFill writeCoe(const Image& image, OutFile& out, WordShape shape, std::uint64_t depth,
                  unsigned char fill);

} // namespace pelrec

#endif
