// SPDX-License-Identifier: MIT
// The command's verbs, a file each beside this one: each adds its subcommand,
// with its options, to the command and gives what runs it once the command
// line is read. main.cpp only puts them together.
#ifndef PELREC_CLI_VERBS_VERBS_H
#define PELREC_CLI_VERBS_VERBS_H

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <vector>

namespace pelrec::cli {

struct Verb {
    CLI::App* command;
    std::function<int()> run; // the exit status
    // The files it reads by name, for "-" named more than once.
    std::function<std::vector<std::string>()> inputs;
};

Verb addConvert(CLI::App& app);
Verb addMerge(CLI::App& app);
Verb addSplit(CLI::App& app);
Verb addJoin(CLI::App& app);
Verb addCompare(CLI::App& app);
Verb addInfo(CLI::App& app);
Verb addCheck(CLI::App& app);
Verb addChecksum(CLI::App& app);
Verb addDump(CLI::App& app);

} // namespace pelrec::cli

#endif
