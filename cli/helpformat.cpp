// SPDX-License-Identifier: MIT
#include "cli/helpformat.h"

namespace pelrec::cli {
namespace {

// Where the names of options and verbs end and their descriptions begin.
constexpr std::size_t kNameColumns = 26;

// Each line of a text wrapped on its own, continued under its second field:
// "  64  usage error" goes on under "usage", a line without a leading blank
// under its own start.
std::string wrappedLines(std::string_view text) {
    // Example: for "  64  usage error" the field is at 2, the gap at 4 and the next field at 6, so
    // the indent is 6 and "usage error" is wrapped under column 6. "  only" has no second field,
    // so its indent is 2.
    std::string out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        std::size_t indent = 0;
        if (!line.empty() && line[0] == ' ') {
            const std::size_t field = line.find_first_not_of(' ');
            const std::size_t gap = line.find(' ', field);
            const std::size_t next = gap == std::string_view::npos
                                         ? std::string_view::npos
                                         : line.find_first_not_of(' ', gap);
            indent = next == std::string_view::npos ? field : next;
        }
        out += wrapped(std::string(line.substr(0, indent)), line.substr(indent), indent);
        // A last line without '\n' ends the loop here. A trailing '\n' empties text, which stops
        // the loop without an extra empty line.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

} // namespace

std::string wrapped(const std::string& head, std::string_view text, std::size_t indent) {
    std::string out;
    std::string line = head;
    const auto startLine = [&] {
        // An all-blank line makes find_last_not_of return npos, and npos + 1 wraps to 0, so the
        // whole line is erased and an empty line is written.
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
        line.assign(indent, ' ');
    };
    // A head wider than indent is written alone, and the text starts on a fresh indented line.
    // With no text the head keeps its own line.
    if (!text.empty() && line.size() > indent) startLine();
    // Blanks pad a short head out to indent, so the first word starts in the description column.
    line.resize(std::max(line.size(), indent), ' ');
    bool lineHasWord = false;
    std::size_t at = 0;
    // The <= takes the last word, which ends at text.size(). at then becomes size + 1 and the loop
    // stops.
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
        const std::string_view word = text.substr(at, end - at);
        if (!word.empty()) {
            // The break is made only once the line already holds a word. A word longer than 80
            // columns therefore stands whole on its own line, with no empty line before it.
            if (lineHasWord && line.size() + 1 + word.size() > kHelpColumns) {
                startLine();
                lineHasWord = false;
            }
            if (lineHasWord) line += ' ';
            line += word;
            lineHasWord = true;
        }
        // A '\n' in the text forces a break, so two in a row leave an empty line.
        if (end < text.size() && text[end] == '\n') {
            startLine();
            lineHasWord = false;
        }
        at = end + 1;
    }
    // The last line is always written, so the result always ends with '\n'.
    startLine();
    return out;
}

HelpFormatter::HelpFormatter() {
    // Option and verb names fill the first 26 columns, and descriptions begin after them.
    column_width(kNameColumns);
}

std::string HelpFormatter::make_description(const CLI::App* app) const {
    return wrappedLines(CLI::Formatter::make_description(app));
}

std::string HelpFormatter::make_footer(const CLI::App* app) const {
    return wrappedLines(CLI::Formatter::make_footer(app));
}

// The option groups as sections of their own, then the verbs.
std::string HelpFormatter::make_subcommands(const CLI::App* app, CLI::AppFormatMode mode) const {
    std::string out;
    bool verbs = false;
    // Unnamed subcommands are taken as option groups and printed here, each under its own group
    // title. Named ones are verbs, left for the base formatter after every group.
    for (const CLI::App* sub : app->get_subcommands({})) {
        if (!sub->get_name().empty()) {
            verbs = true;
            continue;
        }
        std::vector<const CLI::Option*> options =
            sub->get_options([](const CLI::Option* opt) { return opt->nonpositional(); });
        if (!options.empty()) out += make_group(sub->get_group(), false, options);
    }
    if (verbs) out += CLI::Formatter::make_subcommands(app, mode);
    return out;
}

std::string HelpFormatter::make_subcommand(const CLI::App* sub) const {
    // The head ends with a blank, so name and description stay apart even when the name reaches
    // the indent.
    return wrapped("  " + sub->get_display_name(true) + " ", sub->get_description(), column_width_);
}

std::string HelpFormatter::make_option(const CLI::Option* opt, bool is_positional) const {
    return wrapped("  " + make_option_name(opt, is_positional) + make_option_opts(opt) + " ",
                   make_option_desc(opt), column_width_);
}

} // namespace pelrec::cli
