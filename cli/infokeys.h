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
    bool inner = false;         // a key of each object of the list before ("ranges", "flash")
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
    {"sums", "of the binary convert writes; null where it writes none"},
    {"first", nullptr, true},
    {"last", nullptr, true},
    {"fill", nullptr, true},
    {"sum8", nullptr, true},
    {"sum16", nullptr, true},
    {"crc32", nullptr, true},
    {"sums_reason", "why sums is null, else null"},
    {"checksums", "with --checksum; value null where sums is"},
    {"name", nullptr, true},
    {"value", nullptr, true},
    {"flash", "with --flash"},
    {"first", nullptr, true},
    {"last", nullptr, true},
    {"used", nullptr, true},
};

// "file, format, records (count by type), ranges (first, last, bytes), ...,
// sums (first, ..., crc32; of the binary ...), sums_reason (...), flash (...)".
std::string infoKeysHelp();

} // namespace pelrec::cli

#endif
