// SPDX-License-Identifier: MIT
// pelrec: the library's conversions as a command, for scripts and builds.
#include "choices.h"
#include "commands.h"
#include "exits.h"
#include "messages.h"
#include "pelgrin_version.h"
#include "standardoutput.h"
#include "standardstreams.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <sstream>

namespace {

using namespace pelrec;
using namespace pelrec::cli;

// Fills an optional format from one of the table's names. CLI11's
// CheckedTransformer would also take what its map gives (an enum's numbers:
// --to 1 for hex), so the names are checked as members and looked up.
CLI::Option* addFormat(CLI::App& app, const char* name, std::optional<Format>& format,
                       const std::string& what) {
    std::vector<std::string> names;
    for (const FormatInfo& info : kFormats) names.emplace_back(info.name);
    return app
        .add_option_function<std::string>(
            name, [&format](const std::string& text) { format = formatNamed(text); }, what)
        ->check(CLI::IsMember(names))
        ->type_name("FMT");
}

// ".bin .rom .img, .hex .ihx .ihex .mcs, ...", every format's extensions.
std::string everyExtension() {
    std::string list;
    for (const FormatInfo& info : kFormats)
        list += (list.empty() ? "" : ", ") + extensionList(info.format);
    return list;
}

void addConvert(CLI::App& app, ConvertSettings& settings) {
    CLI::App* convert = app.add_subcommand(
        "convert", "Convert each INPUT into another format, with the bytes the library writes.");
    addFormat(*convert, "--from", settings.from,
              "Input format; else by content where it is a text format's, else by extension (" +
                  everyExtension() + "), else binary");
    addFormat(*convert, "--to", settings.to, "Output format; else by OUTPUT's extension");
    convert
        ->add_option_function<std::string>(
            "--rom", [&settings](const std::string& text) { settings.rom = romNamed(text); },
            "ROM size: " + romNames() +
                " (also with K, or 1M); default for a binary output the smallest that holds the "
                "data, for a binary input 1024k")
        ->check(CLI::Validator(
            [](std::string& text) {
                return romNamed(text) != 0 ? std::string()
                                           : "ROM size " + text + " is not one of " + romNames();
            },
            ""))
        ->type_name("SIZE");
    convert
        ->add_option_function<std::string>(
            "--base", [&settings](const std::string& text) { settings.base = *addressNamed(text); },
            "Address taken off every record of a text input (0x... or decimal)")
        ->check(CLI::Validator(
            [](std::string& text) {
                return addressNamed(text) ? std::string() : "base " + text + " is not an address";
            },
            ""))
        ->type_name("ADDR");
    convert->add_flag("--strict", settings.strict,
                      "Refuse an input with a wrong checksum, a line that is not a record or a "
                      "short record, before writing anything");
    convert
        ->add_option("-o,--output", settings.output,
                     "Output file, with one INPUT; - is standard output. Without it each INPUT "
                     "gets its name with the extension of --to")
        ->type_name("OUTPUT");
    convert->add_option("INPUT", settings.inputs, "Input files; - is standard input")
        ->required()
        ->type_name("");
    convert->footer(exitStatusHelp());
}

void addReports(CLI::App& app, ReportSettings& info, ReportSettings& check) {
    CLI::App* infoVerb =
        app.add_subcommand("info", "Show each FILE's format, records, address ranges and damage.");
    addFormat(*infoVerb, "--from", info.from,
              "Input format; else by content where it is a text format's, else by extension, else "
              "binary");
    infoVerb->add_flag("--json", info.json,
                       "One JSON object per file: file, format, records (count by type), ranges "
                       "(first, last, bytes), total, wrong_checksums, skipped_lines, "
                       "short_records, rom_too_small");
    infoVerb->add_option("FILE", info.files, "Files; - is standard input")
        ->required()
        ->type_name("");
    infoVerb->footer(exitStatusHelp());

    CLI::App* checkVerb = app.add_subcommand(
        "check", "List each damaged line of each FILE; exit 3 if there was any.");
    addFormat(*checkVerb, "--from", check.from,
              "Input format; else by content where it is a text format's, else by extension, else "
              "binary");
    checkVerb->add_option("FILE", check.files, "Files; - is standard input")
        ->required()
        ->type_name("");
    checkVerb->footer(exitStatusHelp());
}

// A usage error: what is wrong, and where to read more.
int usage(const std::string& file, const std::string& what) {
    complain(file, 0, what);
    std::fputs("Run pelrec --help for usage.\n", stderr);
    return kExitUsage;
}

// Standard input can be read only once.
bool standardInputTwice(const std::vector<std::string>& names) {
    return std::count(names.begin(), names.end(), "-") > 1;
}

// What the command line gave beside a command: an unknown option or command.
int unexpected(const std::string& word) {
    if (!word.empty() && word[0] == '-') return usage(word, "unknown option");
    return usage(word, "unknown command; the commands are convert, info and check");
}

} // namespace

int main(int argc, char** argv) {
    // No file the command opens may take the number of a closed standard stream.
    guardStandardStreams();
    ignoreWriteSignals();

    CLI::App app("pelrec converts ROM images between raw binary, Intel HEX and Motorola "
                 "S-records.",
                 "pelrec");
    app.set_version_flag("--version", "pelrec " PELGRIN_VERSION);
    // A missing or unknown command is told below, by name.
    app.require_subcommand(0, 1);
    app.footer(std::string("Run pelrec COMMAND --help for a command's options.\n\n") +
               exitStatusHelp());

    ConvertSettings convert;
    ReportSettings info;
    ReportSettings check;
    addConvert(app, convert);
    addReports(app, info, check);
    app.allow_extras(); // the commands' own options stay strict

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() != 0) return usage("", error.what());
        std::ostringstream text; // --help and --version
        app.exit(error, text, std::cerr);
        print(text.str());
        return endOutput(kExitOk);
    }
    if (!app.remaining().empty()) return unexpected(app.remaining().front());
    if (app.get_subcommands().empty())
        return usage("", "a command is required: convert, info or check");
    if (standardInputTwice(convert.inputs) || standardInputTwice(info.files) ||
        standardInputTwice(check.files))
        return usage("standard input", "named more than once; it can be read only once");
    if (app.got_subcommand("convert")) return endOutput(convertFiles(convert));
    if (app.got_subcommand("info")) return endOutput(infoFiles(info));
    return endOutput(checkFiles(check));
}
