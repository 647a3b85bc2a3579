// SPDX-License-Identifier: MIT
// The ROM sizes the command takes (--rom) and chooses for a binary output.
#ifndef PELREC_CLI_ROMSIZES_H
#define PELREC_CLI_ROMSIZES_H

#include "image/image.h"
#include "library/romsize.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pelrec::cli {

// ROM size texts as the command takes them: every one of the table
// (kRomSizes), also with a capital K, or 1M. 0 for any other text.
std::uint32_t parseRom(std::string text);
// The valid texts, for a usage message: "16k 32k ... 16M".
std::string romNames();
// The smallest ROM that holds addresses up to end (exclusive); nothing when
// none does.
std::optional<std::uint32_t> smallestRomFor(std::uint64_t end);
// One past the highest address holding a byte, what a ROM must reach to hold
// the image; 0 when there is none.
std::uint64_t dataEnd(const Image& image);
// "16 KiB", "2 MiB": a ROM's size as messages say it.
std::string romText(std::uint32_t bytes);

} // namespace pelrec::cli

#endif
