// SPDX-License-Identifier: MIT
// The command's exit statuses, listed once: the code uses their names, --help
// (and so the manual page) their table.
#ifndef PELREC_CLI_EXITS_H
#define PELREC_CLI_EXITS_H

#include <string>

namespace pelrec::cli {

enum Exit : int {
    kExitOk = 0,
    kExitFile = 1,     // a file cannot be opened, read, created or written
    kExitSize = 2,     // binary larger than the ROM
    kExitDamage = 3,   // --strict or check found damage, or an input holds nothing to read
    kExitConflict = 4, // inputs or a checksum and the data disagree, or compare differs
    kExitAddress = 5,  // data outside the ROM or the address range
    kExitUsage = 64,
};

struct ExitStatus {
    Exit status;
    const char* meaning;
};

inline constexpr ExitStatus kExitStatuses[] = {
    {kExitOk, "done (check: no damage found)"},
    {kExitFile, "a file cannot be opened, read, created or written"},
    {kExitSize, "the binary input is larger than the ROM"},
    {kExitDamage, "--strict or check found damage, or an input holds no record or nothing to load"},
    {kExitConflict,
     "inputs disagree (merge), a checksum's place holds data, or compare found differences"},
    {kExitAddress, "data lies outside the ROM, the address range or a binary output's 16 MiB"},
    {kExitUsage, "usage error"},
};

// The table as pelrec --help ends with it: "Exit status:\n  0   done ...\n".
std::string exitStatusHelp();
// What each verb's --help ends with instead: where the table is.
std::string exitStatusReference();

} // namespace pelrec::cli

#endif
