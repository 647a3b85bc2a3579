// SPDX-License-Identifier: MIT
// The options more than one verb takes, declared once, in the option groups
// --help shows as sections: each option parses its value into the settings
// and refuses, by CLI11's checks, a text it cannot take.
#ifndef PELREC_CLI_VERBS_SHAREDOPTIONS_H
#define PELREC_CLI_VERBS_SHAREDOPTIONS_H

#include "cli/convertsettings.h"
#include "formats/formats.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelrec::cli {

// --from or --to: one of the formats' names (--to: one the command writes).
CLI::Option* addFormat(CLI::App& app, const char* name, std::optional<Format>& format,
                       const std::string& what);
// An option whose value is an address: "0x..." or decimal, 32 bits.
CLI::Option* addAddress(CLI::App& app, const char* name, std::optional<std::uint32_t>& value,
                        const std::string& what);
// --rom: one of the command's ROM sizes.
CLI::Option* addRom(CLI::App& app, std::uint32_t& rom, const std::string& what);
// An option whose value is a byte, 0x00 to 0xFF.
CLI::Option* addByte(CLI::App& app, const char* name, std::optional<unsigned char>& value,
                     const std::string& what);

// --crop FIRST-LAST, more than once: spans in the input's own addresses.
CLI::Option* addCrop(CLI::App& verb, std::vector<Span>& crops, const std::string& what);

// A section of a verb's --help: its options are the verb's.
CLI::App& optionGroup(CLI::App& verb, const char* name);
// --word-width, --word-order, --c-name and --address-unit: the shape of the
// memory formats' words, the C array's name, the unit of record addresses.
void addWordOptions(CLI::App& verb, ConvertSettings& settings);

// --only-section and --remove-section, an ELF input's sections (in Input).
void addSections(CLI::App& group, SectionChoice& sections);
// --no-pad, a binary output's length (in Output).
void addNoPad(CLI::App& group, bool& noPad);

// The groups, each added whole to the verbs that take it.
// Input: --from, --base, --crop, --strict (convert, merge, split).
void addInputOptions(CLI::App& verb, ConvertSettings& settings);
// Input: --from, --base, --crop and the ELF sections, without --strict (info).
void addReadOptions(CLI::App& verb, ConvertSettings& settings);
// Input: --from alone (check).
void addFromOption(CLI::App& verb, std::optional<Format>& from);
// Output: --to, --rom, --fill, --start, --record-type, --record-bytes
// (convert, merge, join).
void addOutputOptions(CLI::App& verb, ConvertSettings& settings);
// Swap and checksum: --swap, --checksum (convert, merge).
void addSwapAndChecksum(CLI::App& verb, ConvertSettings& settings);
// The one rule of every address a verb takes, said in its --help's footer.
void sayTheAddressRule(CLI::App& verb);
// Lanes: --lanes N and --width W (split, join).
void addLaneOptions(CLI::App& verb, int& lanes, int& width, const std::string& lanesHelp);
// Flash: --flash FIRST-LAST (more than once), and with sizes --write-size N
// and --erased BYTE (convert, merge, info; check takes --flash alone).
void addFlashOptions(CLI::App& verb, FlashSettings& flash, bool sizes = true);

} // namespace pelrec::cli

#endif
