// SPDX-License-Identifier: MIT
// The command's --help made for an 80-column terminal: every text wrapped at
// blanks under its column, never inside a word, and each option group shown
// as a section of its own ("Input:", "Output:", ...) under the verb's options.
#ifndef PELREC_CLI_HELPFORMAT_H
#define PELREC_CLI_HELPFORMAT_H

#include <CLI/CLI.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace pelrec::cli {

inline constexpr std::size_t kHelpColumns = 80;

// head, then text's words filled into lines of at most kHelpColumns, each
// line after the first indented by indent; text's own line breaks stay. A
// head wider than indent stands on its own line; a word wider than a line
// stands whole on its own.
std::string wrapped(const std::string& head, std::string_view text, std::size_t indent);

class HelpFormatter : public CLI::Formatter {
  public:
    HelpFormatter();

    std::string make_description(const CLI::App* app) const override;
    std::string make_footer(const CLI::App* app) const override;
    std::string make_subcommands(const CLI::App* app, CLI::AppFormatMode mode) const override;
    std::string make_subcommand(const CLI::App* sub) const override;
    std::string make_option(const CLI::Option* opt, bool is_positional) const override;
};

} // namespace pelrec::cli

#endif
