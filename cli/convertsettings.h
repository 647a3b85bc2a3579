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
#include "image/words.h"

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
    bool noPad = false;                 // a binary output ends at its last data byte
    SectionChoice sections = {};        // an ELF input's
    FlashSettings flash;                // --flash, --write-size, --erased
    std::optional<int> wordWidth;       // --word-width 1|2|4|8: Verilog memories, MIF, COE
    std::optional<WordOrder> wordOrder; // --word-order be|le
    std::optional<std::string> cName;   // --c-name: the C array's identifier
    std::optional<int> addressUnit;     // --address-unit 2|4: Intel HEX and S-records of words

    // The bytes no input sets, in a binary output and the padding to the write size.
    unsigned char fillValue() const { return fill.value_or(flash.erasedValue()); }
};

// The words of a Verilog memory, MIF or COE, as the settings give them.
inline WordShape wordShape(const ConvertSettings& s) {
    return {s.wordWidth.value_or(1), s.wordOrder.value_or(WordOrder::Big)};
}

// The bytes an address of an Intel HEX or S-record file counts.
inline unsigned unitOf(const ConvertSettings& s) {
    return static_cast<unsigned>(s.addressUnit.value_or(1));
}

} // namespace pelrec::cli

#endif
