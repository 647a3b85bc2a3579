// SPDX-License-Identifier: MIT
// The command's verbs, each given what its options and arguments say.
#ifndef PELREC_CLI_COMMANDS_H
#define PELREC_CLI_COMMANDS_H

#include "cli/chores.h"
#include "image/image.h"
#include "library/convert.h"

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
    std::optional<int> swap;          // --swap 2|4
    std::optional<ChecksumPlace> checksum;
};

// split: convert's input options, --to and each lane's --rom in convert.
struct SplitSettings {
    ConvertSettings convert;
    LaneShape shape;
    std::string input;
    std::vector<std::string> outputs;
};

// join: convert's output options in convert, the lanes in convert.inputs.
struct JoinSettings {
    ConvertSettings convert;
    int lanes = 0; // 0: as many as inputs
    int width = 1;
};

struct CompareSettings {
    std::uint32_t rom = 0;             // with the base, a window; 0: none
    std::optional<unsigned char> fill; // what a gap holds; none: a gap differs
    std::optional<std::uint32_t> base; // a binary input's first byte
    std::vector<Span> crops;           // the window; empty: every address
    std::vector<std::string> files = std::vector<std::string>(2); // A and B
};

struct ReportSettings {
    std::optional<Format> from;
    bool json = false;
    std::uint32_t rom = 0; // info's sums: the binary output's ROM, 0 as convert chooses it
    std::optional<unsigned char> fill;
    std::vector<std::string> files;
};

// Each returns the command's exit status.
int convertFiles(const ConvertSettings& settings);
int mergeFiles(const ConvertSettings& settings);
// convert's and merge's --swap, then --checksum (so that the checksum is of
// the bytes as the ROM holds them), on the image read for an output in the
// format to; a refusal is told under name and its status returned.
int applyChores(Image& image, const ConvertSettings& settings, const std::string& name, Format to);

int splitFile(const SplitSettings& settings);
int joinFiles(const JoinSettings& settings);
int compareFiles(const CompareSettings& settings);
int infoFiles(const ReportSettings& settings);
int checkFiles(const ReportSettings& settings);

} // namespace pelrec::cli

#endif
