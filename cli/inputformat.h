// SPDX-License-Identifier: MIT
// How the command tells an input's format where --from does not name it.
#ifndef PELREC_CLI_INPUTFORMAT_H
#define PELREC_CLI_INPUTFORMAT_H

#include "cli/source.h"
#include "formats/formats.h"

#include <optional>
#include <string>

namespace pelrec::cli {

// The input's format: as named; else the text format its first lines hold, as
// the readers tell (with a warning where its name's extension says another);
// else the one its extension says; else binary.
Format formatOf(Source& source, const std::string& path, std::optional<Format> named);

} // namespace pelrec::cli

#endif
