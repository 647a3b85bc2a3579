// SPDX-License-Identifier: MIT
// The options more than one verb takes, declared once: each parses its value
// into the settings and refuses, by CLI11's checks, a text it cannot take.
#ifndef PELREC_CLI_VERBS_SHAREDOPTIONS_H
#define PELREC_CLI_VERBS_SHAREDOPTIONS_H

#include "cli/convertsettings.h"
#include "formats/formats.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <initializer_list>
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

// The options convert and merge share: how inputs are read and the output written.
void addConversionOptions(CLI::App& verb, ConvertSettings& settings);
// A verb that takes only some of convert's options: the others go again.
void dropOptions(CLI::App& verb, std::initializer_list<const char*> names);

// --lanes N and --width W, split's and join's.
void addLaneShape(CLI::App& verb, int& lanes, int& width, const std::string& lanesHelp);

} // namespace pelrec::cli

#endif
