// SPDX-License-Identifier: MIT
// Outputs refused before anything is written because they would lose the
// command's own data.
#ifndef PELREC_CLI_OUTPUTCLASHES_H
#define PELREC_CLI_OUTPUTCLASHES_H

#include <string>
#include <vector>

namespace pelrec::cli {

// An output a command is to write, and the input it is made of (split: the
// lane of that input).
struct PlannedOutput {
    std::string path;
    std::string of;
    int lane = -1;
};

// Refuses, before anything is written, outputs that would lose the command's
// own data: one that is any of its inputs, or two that are one file, told by
// the files their names lead to (links and other names included). Outputs
// that are streams clash by their descriptors (standard output as "-" and as
// /dev/stdout), devices with nothing. Complains naming both, and
// false then.
bool checkOutputs(const std::vector<std::string>& inputs,
                  const std::vector<PlannedOutput>& outputs);

} // namespace pelrec::cli

#endif
