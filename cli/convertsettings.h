// SPDX-License-Identifier: MIT
// What convert's options say, which merge, split and join take in part, and
// which an image is written by.
#ifndef PELREC_CLI_CONVERTSETTINGS_H
#define PELREC_CLI_CONVERTSETTINGS_H

#include "cli/flash.h"
#include "cli/swapandchecksum.h"
#include "formats/formats.h"
#include "image/elfimage.h"
#include "image/image.h"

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
    bool noPad = false;          // a binary output ends at its last data byte
    SectionChoice sections = {}; // an ELF input's
    FlashSettings flash;         // --flash, --write-size, --erased

    // The bytes no input sets, in a binary output and the padding to the write size.
    unsigned char fillValue() const { return fill.value_or(flash.erasedValue()); }
};

} // namespace pelrec::cli

#endif
