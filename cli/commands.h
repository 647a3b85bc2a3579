// SPDX-License-Identifier: MIT
// The command's verbs, each given what its options and arguments say.
#ifndef PELREC_CLI_COMMANDS_H
#define PELREC_CLI_COMMANDS_H

#include "convert.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelrec::cli {

struct ConvertSettings {
    std::optional<Format> from;
    std::optional<Format> to;
    std::uint32_t rom = 0; // 0: chosen by the input
    std::uint32_t base = 0;
    bool strict = false;
    std::string output; // "" when each input names its own
    std::vector<std::string> inputs;
};

struct ReportSettings {
    std::optional<Format> from;
    bool json = false;
    std::vector<std::string> files;
};

// Each returns the command's exit status.
int convertFiles(const ConvertSettings& settings);
int infoFiles(const ReportSettings& settings);
int checkFiles(const ReportSettings& settings);

} // namespace pelrec::cli

#endif
