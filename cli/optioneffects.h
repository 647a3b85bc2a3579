// SPDX-License-Identifier: MIT
// An option that would change nothing for the formats read and written is
// refused, so that a script learns it asked for what was not done.
#ifndef PELREC_CLI_OPTIONEFFECTS_H
#define PELREC_CLI_OPTIONEFFECTS_H

#include "cli/convertsettings.h"
#include "formats/formats.h"

#include <vector>

namespace pelrec::cli {

// kExitOk, or the usage error told for the first option that does nothing for
// inputs of these formats and the output's. Without formats (join's lanes,
// read as they are) the output's alone decides.
int checkEffects(const ConvertSettings& settings, const std::vector<Format>& from, Format to);

} // namespace pelrec::cli

#endif
