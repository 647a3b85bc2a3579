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

// An option whose value is an address: "0x..." or decimal, 32 bits.
CLI::Option* addAddress(CLI::App& app, const char* name, std::optional<std::uint32_t>& value,
                        const std::string& what) {
    return app
        .add_option_function<std::string>(
            name, [&value](const std::string& text) { value = *addressNamed(text); }, what)
        ->check(CLI::Validator(
            [name](std::string& text) {
                return addressNamed(text)
                           ? std::string()
                           : std::string(name + 2) + " " + text + " is not an address";
            },
            ""))
        ->type_name("ADDR");
}

// The options convert and merge share: how inputs are read and the output written.
void addConversionOptions(CLI::App& verb, ConvertSettings& settings) {
    addFormat(verb, "--from", settings.from,
              "Input format; else by content where it is a text format's, else by extension (" +
                  everyExtension() + "), else binary");
    addFormat(verb, "--to", settings.to, "Output format; else by OUTPUT's extension");
    verb.add_option_function<std::string>(
            "--rom", [&settings](const std::string& text) { settings.rom = romNamed(text); },
            "ROM size: " + romNames() +
                " (also with K, or 1M). A binary output is the ROM, and every data byte must lie "
                "in it; default the smallest that holds the highest one. A binary input must fit "
                "it")
        ->check(CLI::Validator(
            [](std::string& text) {
                return romNamed(text) != 0 ? std::string()
                                           : "ROM size " + text + " is not one of " + romNames();
            },
            ""))
        ->type_name("SIZE");
    addAddress(verb, "--base", settings.base,
               "Address of a binary image's first byte: taken off every address of a text input, "
               "added to every offset of a binary input");
    verb.add_option_function<std::vector<std::string>>(
            "--crop",
            [&settings](const std::vector<std::string>& texts) {
                for (const std::string& text : texts) settings.crops.push_back(*spanNamed(text));
            },
            "Keep only the data from FIRST to LAST (inclusive, as the input gives the addresses, "
            "before --base); may be given more than once")
        ->check(CLI::Validator(
            [](std::string& text) {
                return spanNamed(text) ? std::string()
                                       : text + " is not FIRST-LAST, two addresses in order";
            },
            ""))
        ->type_name("FIRST-LAST")
        ->allow_extra_args(false);
    verb.add_option_function<std::string>(
            "--fill",
            [&settings](const std::string& text) {
                settings.fill = static_cast<unsigned char>(*addressNamed(text));
            },
            "Value of the bytes no record sets in a binary output, 0x00 to 0xFF; default 0xFF")
        ->check(CLI::Validator(
            [](std::string& text) {
                const std::optional<std::uint32_t> value = addressNamed(text);
                return value && *value <= 0xFF ? std::string() : text + " is not a byte";
            },
            ""))
        ->type_name("BYTE");
    addAddress(verb, "--start", settings.start,
               "Start address written to a text output, in place of the input's");
    verb.add_option("--record-type", settings.recordType,
                    "Address records of a text output: 02 (segments, below 1 MiB) or 04 (linear) "
                    "for Intel HEX; S1, S2 or S3 for S-records. Default: 02 while all data lies "
                    "below 1 MiB, else 04; S2 below 16 MiB, else S3")
        ->check(CLI::IsMember({"02", "04", "S1", "S2", "S3"}))
        ->type_name("TYPE");
    verb.add_option("--record-bytes", settings.recordBytes,
                    "Data bytes in each record of a text output, 1 to 255; default 32")
        ->check(CLI::Range(1, 255))
        ->type_name("N");
    verb.add_flag("--strict", settings.strict,
                  "Refuse a text input with a wrong checksum, a line that is not a record, a "
                  "short record or bytes set twice, before writing anything");
}

void addConvert(CLI::App& app, ConvertSettings& settings) {
    CLI::App* convert = app.add_subcommand(
        "convert", "Convert each INPUT into another format, keeping every address.");
    addConversionOptions(*convert, settings);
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

void addMerge(CLI::App& app, ConvertSettings& settings) {
    CLI::App* merge = app.add_subcommand(
        "merge", "Read the INPUTs in order into one image and write it to OUTPUT.");
    addConversionOptions(*merge, settings);
    merge
        ->add_option_function<std::string>(
            "--overlap",
            [&settings](const std::string& text) {
                settings.overlap = text == "first"  ? Overlap::First
                                   : text == "last" ? Overlap::Last
                                                    : Overlap::Error;
            },
            "Where two inputs give one byte different values: error (status 4, the default), "
            "or keep the first or the last")
        ->check(CLI::IsMember({"error", "first", "last"}))
        ->type_name("error|first|last");
    merge->add_option("-o,--output", settings.output, "Output file; - is standard output")
        ->required()
        ->type_name("OUTPUT");
    merge
        ->add_option("INPUT", settings.inputs,
                     "Input files, in order; - is standard input. A binary input at ADDR: "
                     "NAME@ADDR")
        ->required()
        ->type_name("");
    merge->footer(exitStatusHelp());
}

void addReports(CLI::App& app, ReportSettings& info, ReportSettings& check) {
    CLI::App* infoVerb =
        app.add_subcommand("info", "Show each FILE's format, records, address ranges and damage.");
    addFormat(*infoVerb, "--from", info.from,
              "Input format; else by content where it is a text format's, else by extension, else "
              "binary");
    infoVerb->add_flag("--json", info.json,
                       "One JSON object per file: file, format, records (count by type), ranges "
                       "(first, last, bytes), start (null when none), total, wrong_checksums, "
                       "skipped_lines, short_records, rom_too_small");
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

int usage(const std::string& file, const std::string& what) {
    return usageError(file, what);
}

// Standard input can be read only once.
bool standardInputTwice(const std::vector<std::string>& names) {
    return std::count(names.begin(), names.end(), "-") > 1;
}

// What the command line gave beside a command: an unknown option or command.
int unexpected(const std::string& word) {
    if (!word.empty() && word[0] == '-') return usage(word, "unknown option");
    return usage(word, "unknown command; the commands are convert, merge, info and check");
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
    ConvertSettings merge;
    ReportSettings info;
    ReportSettings check;
    addConvert(app, convert);
    addMerge(app, merge);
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
        return usage("", "a command is required: convert, merge, info or check");
    if (standardInputTwice(convert.inputs) || standardInputTwice(merge.inputs) ||
        standardInputTwice(info.files) || standardInputTwice(check.files))
        return usage("standard input", "named more than once; it can be read only once");
    if (app.got_subcommand("convert")) return endOutput(convertFiles(convert));
    if (app.got_subcommand("merge")) return endOutput(mergeFiles(merge));
    if (app.got_subcommand("info")) return endOutput(infoFiles(info));
    return endOutput(checkFiles(check));
}
