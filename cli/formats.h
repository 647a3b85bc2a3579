// SPDX-License-Identifier: MIT
// The command's names for formats and ROM sizes, and how it tells a file's
// format when nobody names it.
#ifndef PELREC_CLI_FORMATS_H
#define PELREC_CLI_FORMATS_H

#include "convert.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pelrec::cli {

// The command's exit statuses.
enum Exit : int {
    kExitOk = 0,
    kExitFile = 1,    // a file cannot be opened, read, created or written
    kExitSize = 2,    // binary larger than the ROM
    kExitDamage = 3,  // --strict or check found damage
    kExitAddress = 5, // a record outside the ROM or the address range
    kExitUsage = 64,
};

const char* formatName(Format format); // "bin", "hex", "mot"
std::optional<Format> formatNamed(const std::string& name);

// By the file name's extension, case-insensitive; nothing for an unknown one.
std::optional<Format> formatByExtension(const std::string& path);
// By the first line that is not blank: ':' Intel HEX, 'S' and a digit
// S-records, anything else binary.
Format formatByContent(const std::string& head);

// The path with its extension replaced by the format's ("-" stays "-").
std::string withExtension(const std::string& path, Format format);

// ROM size texts as the command takes them: the library's texts, also with a
// capital K, or 1M. 0 for any other text.
std::uint32_t romNamed(std::string text);
// The valid texts, for a usage message: "16k 32k ... 1024k".
std::string romNames();
// The smallest ROM that holds addresses up to end (exclusive); 1 MiB when none does.
std::uint32_t smallestRomFor(std::uint64_t end);
const char* romName(std::uint32_t bytes);

// "0x…" hex or decimal, up to 32 bits.
std::optional<std::uint32_t> addressNamed(const std::string& text);

} // namespace pelrec::cli

#endif
