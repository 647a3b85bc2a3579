// SPDX-License-Identifier: MIT
// pelrec: the library's conversions as a command, for scripts and builds.
#include "cli/exits.h"
#include "cli/helpformat.h"
#include "cli/lists.h"
#include "cli/messages.h"
#include "cli/standardoutput.h"
#include "cli/standardstreams.h"
#include "cli/verbs/verbs.h"
#include "pelgrin_version.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <sstream>
#include <string_view>

namespace {

using namespace pelrec;
using namespace pelrec::cli;

// Standard input can be read only once, by any of its names.
bool standardInputTwice(const std::vector<std::string>& names) {
    return std::count_if(names.begin(), names.end(), [](const std::string& name) {
               return name == "-" || descriptorOf(name) == 0;
           }) > 1;
}

// What the command line gave beside a command: an unknown option or command.
int unexpected(const std::string& word) {
    if (!word.empty() && word[0] == '-') return usageError(word, "unknown option");
    return usageError(
        word,
        "unknown command; the commands are convert, merge, split, join, compare, info, check, "
        "checksum and dump");
}

} // namespace

int main(int argc, char** argv) {
    // No file the command opens may take the number of a closed standard stream.
    guardStandardStreams();
    ignoreWriteSignals();

    CLI::App app("pelrec converts ROM images between raw binary, Intel HEX and Motorola "
                 "S-records.",
                 "pelrec");
    // Before the verbs: each takes its parent's formatter when it is made.
    app.formatter(std::make_shared<HelpFormatter>());
    app.set_version_flag("--version", "pelrec " PELGRIN_VERSION);
    // A missing or unknown command is told below, by name.
    app.require_subcommand(0, 1);
    app.footer(std::string("Run pelrec COMMAND --help for a command's options.\n\n") +
               exitStatusHelp());

    const Verb verbs[] = {addConvert(app), addMerge(app),    addSplit(app),
                          addJoin(app),    addCompare(app),  addInfo(app),
                          addCheck(app),   addChecksum(app), addDump(app)};
    // After what a verb's own footer says (the rule of its addresses), not
    // the table each verb took over from the command's footer.
    for (const Verb& verb : verbs) {
        const std::string own = verb.command->get_footer();
        verb.command->footer((own == app.get_footer() ? "" : own) + exitStatusReference());
    }
    // Hidden: the completion and the tests read the command's lists from it.
    std::string list;
    app.add_option("--list", list)->check(CLI::IsMember(listNames()))->group("");
    app.allow_extras(); // the commands' own options stay strict

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() != 0) return usageError("", error.what());
        std::ostringstream text; // --help and --version
        app.exit(error, text, std::cerr);
        print(text.str());
        return endOutput(kExitOk);
    }
    if (!app.remaining().empty()) return unexpected(app.remaining().front());
    if (!list.empty()) {
        print(*listed(list));
        return endOutput(kExitOk);
    }
    if (app.get_subcommands().empty())
        return usageError(
            "", "a command is required: convert, merge, split, join, compare, info, check, "
                "checksum or dump");
    for (const Verb& verb : verbs) {
        if (!verb.command->parsed()) continue;
        if (standardInputTwice(verb.inputs()))
            return usageError("standard input", "named more than once; it can be read only once");
        // Memory that runs out where no input is being read (an image copied,
        // a lane made) ends the command as a failure like any other: the stack
        // unwinds, so every output's temporary file is removed.
        try {
            return endOutput(verb.run());
        } catch (const std::bad_alloc&) {
            complain("", 0, "out of memory");
            return endOutput(kExitFile);
        }
    }
    return kExitUsage; // a command was parsed: one of the verbs
}
