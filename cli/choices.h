// SPDX-License-Identifier: MIT
// What the command takes for a file where its options leave it open (the
// output's name, a binary output's ROM; the input's format is io.h's
// formatOf), and the values its options take.
#ifndef PELREC_CLI_CHOICES_H
#define PELREC_CLI_CHOICES_H

#include "formats.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pelrec::cli {

// The path with its extension replaced by the format's name ("-" stays "-").
std::string outputName(const std::string& path, Format format);

// ROM size texts as the command takes them: the library's texts, also with a
// capital K, or 1M. 0 for any other text.
std::uint32_t romNamed(std::string text);
// The valid texts, for a usage message: "16k 32k ... 1024k".
std::string romNames();
// The smallest ROM that holds addresses up to end (exclusive); 1 MiB when none does.
std::uint32_t smallestRomFor(std::uint64_t end);

// "0x…" hex or decimal, up to 32 bits.
std::optional<std::uint32_t> addressNamed(const std::string& text);

} // namespace pelrec::cli

#endif
