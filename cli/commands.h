// SPDX-License-Identifier: MIT
// The command's verbs, each given what its options and arguments say.
#ifndef PELREC_CLI_COMMANDS_H
#define PELREC_CLI_COMMANDS_H

#include "convert.h"
#include "image.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelrec::cli {

// What convert and merge are told; nothing where an option is not given.
struct ConvertSettings {
    std::optional<Format> from;
    std::optional<Format> to;
    std::uint32_t rom = 0; // 0: chosen by the data
    std::optional<std::uint32_t> base;
    std::vector<Span> crops;
    std::optional<unsigned char> fill;
    std::optional<std::uint32_t> start;
    std::optional<std::string> recordType; // "02" "04" "S1" "S2" "S3"
    std::optional<int> recordBytes;
    bool strict = false;
    std::string output; // "" when each input names its own
    std::vector<std::string> inputs;
    Overlap overlap = Overlap::Error; // merge: between inputs
};

struct ReportSettings {
    std::optional<Format> from;
    bool json = false;
    std::vector<std::string> files;
};

// Each returns the command's exit status.
int convertFiles(const ConvertSettings& settings);
int mergeFiles(const ConvertSettings& settings);
int infoFiles(const ReportSettings& settings);
int checkFiles(const ReportSettings& settings);

} // namespace pelrec::cli

#endif
