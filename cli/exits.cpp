// SPDX-License-Identifier: MIT
#include "cli/exits.h"

#include <cstdio>

namespace pelrec::cli {

std::string exitStatusHelp() {
    std::string help = "Exit status:\n";
    for (const ExitStatus& exit : kExitStatuses) {
        char line[128];
        // Each status is left-aligned in three columns after two spaces: "  64  usage error".
        std::snprintf(line, sizeof line, "  %-3d %s\n", static_cast<int>(exit.status),
                      exit.meaning);
        help += line;
    }
    return help;
}

std::string exitStatusReference() {
    return "Exit status: as pelrec --help lists it.";
}

} // namespace pelrec::cli
