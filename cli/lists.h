// SPDX-License-Identifier: MIT
// The command's lists by name, one item a line, as a hidden option prints
// them (pelrec --list rom-sizes): the completion offers them and a test holds
// the README and the manual page to them. Each is drawn from the one table
// the parser and --help use.
#ifndef PELREC_CLI_LISTS_H
#define PELREC_CLI_LISTS_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelrec::cli {

// "formats", "input-formats", "output-formats", "rom-sizes",
// "checksum-kinds", "info-keys", "exit-statuses".
std::vector<std::string> listNames();
// The list's items, a line each; nothing for another name.
std::optional<std::string> listed(std::string_view name);

} // namespace pelrec::cli

#endif
