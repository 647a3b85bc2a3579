// SPDX-License-Identifier: MIT
// The keys of info --json, listed once: --help and pelrec --list info-keys
// give them from here, and the tests hold the objects info prints, the README
// and the manual page to this list.
#ifndef PELREC_CLI_INFOKEYS_H
#define PELREC_CLI_INFOKEYS_H

#include <string>

namespace pelrec::cli {

struct InfoKey {
    const char* name;
    const char* note = nullptr; // said after it in --help
    bool ofRange = false;       // a key of each object of "ranges"
};

// In the order an object holds them.
inline constexpr InfoKey kInfoKeys[] = {
    {"file"},
    {"format"},
    {"records", "count by type"},
    {"ranges"},
    {"first", nullptr, true},
    {"last", nullptr, true},
    {"bytes", nullptr, true},
    {"start", "null when none"},
    {"total"},
    {"wrong_checksums"},
    {"skipped_lines"},
    {"short_records"},
    {"overlaps"},
    {"rom_too_small"},
    {"sum8"},
    {"sum16"},
    {"crc32", "these three where a ROM holds the data"},
};

// "file, format, records (count by type), ranges (first, last, bytes), ...".
std::string infoKeysHelp();

} // namespace pelrec::cli

#endif
