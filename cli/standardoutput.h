// SPDX-License-Identifier: MIT
// What the command prints on standard output (info, --help, --version), with
// every write checked.
#ifndef PELREC_CLI_STANDARDOUTPUT_H
#define PELREC_CLI_STANDARDOUTPUT_H

#include <string_view>

namespace pelrec::cli {

// Text for standard output, written in large pieces as it comes.
void print(std::string_view text);

// Writes what is left and gives the status the command ends with: status, or
// 1 with a message when a write failed. A reader that left early ends the
// command here, quietly, as it ends the GNU tools.
int endOutput(int status);

// What every write to standard output that fails ends in: told (false), or
// the end of the command for a reader that left.
bool outputFailed(int error);

} // namespace pelrec::cli

#endif
