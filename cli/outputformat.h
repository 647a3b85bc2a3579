// SPDX-License-Identifier: MIT
// An output's format where the options leave it open, and the name convert
// gives an output from its input's.
#ifndef PELREC_CLI_OUTPUTFORMAT_H
#define PELREC_CLI_OUTPUTFORMAT_H

#include "formats/formats.h"

#include <optional>
#include <string>

namespace pelrec::cli {

// The path with its extension replaced by the format's name ("-" stays "-").
std::string outputName(const std::string& path, Format format);

// The format every verb writes an output in: --to, else the one the output's
// name says by its extension, which must be a format the command writes (ELF
// is read, never written). A path "" or "-" says none. Told, and nothing,
// where the format cannot be told.
std::optional<Format> outputFormat(const std::optional<Format>& to, const std::string& path);

} // namespace pelrec::cli

#endif
