// SPDX-License-Identifier: MIT
// An output's format where the options leave it open, and the name convert
// gives an output from its input's.
#ifndef PELREC_CLI_OUTPUTFORMAT_H
#define PELREC_CLI_OUTPUTFORMAT_H

#include "cli/convertsettings.h"
#include "formats/formats.h"

#include <optional>
#include <string>

namespace pelrec::cli {

// The path with its extension replaced by the format's name ("-" stays "-").
std::string outputName(const std::string& path, Format format);

// convert's and merge's output format: --to, else -o's extension.
std::optional<Format> outputFormat(const ConvertSettings& settings);
// split's and join's: --to, else the output's extension where it names a
// format the command writes.
std::optional<Format> outputFormat(const std::optional<Format>& to, const std::string& path);

} // namespace pelrec::cli

#endif
