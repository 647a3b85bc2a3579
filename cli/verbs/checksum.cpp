// SPDX-License-Identifier: MIT
// checksum --list: every checksum --checksum takes, with what it is and its
// check value, so that a user finds the one a device's manual gives.
#include "cli/exits.h"
#include "cli/messages.h"
#include "cli/standardoutput.h"
#include "cli/verbs/verbs.h"
#include "image/checksums.h"

#include <cstdio>
#include <memory>
#include <string>

namespace pelrec::cli {
namespace {

std::string checkValue(std::uint64_t value, const std::string& name) {
    const std::optional<ChecksumAlgorithm> a = checksumAlgorithm(name, nullptr);
    const int digits = a ? (a->bits + 3) / 4 : 1;
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

int listChecksums() {
    std::string text;
    for (const ChecksumListing& l : checksumListing()) {
        text += l.name + ": " + l.description + "; check " + checkValue(l.check, l.name) +
                " over \"" + l.checkOver + "\"";
        for (std::size_t i = 0; i < l.aliases.size(); ++i)
            text += (i == 0 ? "; also " : ", ") + l.aliases[i];
        text += "\n";
    }
    print(text);
    return kExitOk;
}

} // namespace

Verb addChecksum(CLI::App& app) {
    const auto list = std::make_shared<bool>(false);
    CLI::App* verb =
        app.add_subcommand("checksum", "List the checksums --checksum takes, with their check "
                                       "values.");
    verb->add_flag("--list", *list,
                   "Every checksum by name, with its parameters, its other names and its check "
                   "value over \"123456789\"; give the name, with -le or -be, to --checksum")
        ->required();
    // The flag lives as long as the verb that parses into it.
    return {verb, [list] { return *list ? listChecksums() : kExitUsage; },
            [] { return std::vector<std::string>{}; }};
}

} // namespace pelrec::cli
