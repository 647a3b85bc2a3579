// SPDX-License-Identifier: MIT
// pelrec: the library's conversions as a command, for scripts and builds.
#include "cli/choices.h"
#include "cli/commands.h"
#include "cli/exits.h"
#include "cli/messages.h"
#include "cli/standardoutput.h"
#include "cli/standardstreams.h"
#include "pelgrin_version.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <new>
#include <sstream>
#include <string_view>

namespace {

using namespace pelrec;
using namespace pelrec::cli;

// Fills an optional format from one of the table's names, in any case, as
// extensions are taken (--to HEX). CLI11's CheckedTransformer would also take
// what its map gives (an enum's numbers: --to 1 for hex), so the names are
// checked as members, which gives the table's own spelling, and looked up.
// An output format is one the command writes.
CLI::Option* addFormat(CLI::App& app, const char* name, std::optional<Format>& format,
                       const std::string& what) {
    const bool output = std::string_view(name) == "--to";
    std::vector<std::string> names;
    for (const FormatInfo& info : kFormats)
        if (info.writable || !output) names.emplace_back(info.name);
    return app
        .add_option_function<std::string>(
            name, [&format](const std::string& text) { format = formatNamed(text); }, what)
        ->transform(CLI::IsMember(names, CLI::ignore_case))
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

// --rom: one of the command's ROM sizes.
CLI::Option* addRom(CLI::App& app, std::uint32_t& rom, const std::string& what) {
    return app
        .add_option_function<std::string>(
            "--rom", [&rom](const std::string& text) { rom = romNamed(text); }, what)
        ->check(CLI::Validator(
            [](std::string& text) {
                return romNamed(text) != 0 ? std::string()
                                           : "ROM size " + text + " is not one of " + romNames();
            },
            ""))
        ->type_name("SIZE");
}

// An option whose value is a byte, 0x00 to 0xFF.
CLI::Option* addByte(CLI::App& app, const char* name, std::optional<unsigned char>& value,
                     const std::string& what) {
    return app
        .add_option_function<std::string>(
            name,
            [&value](const std::string& text) {
                value = static_cast<unsigned char>(*addressNamed(text));
            },
            what)
        ->check(CLI::Validator(
            [](std::string& text) {
                const std::optional<std::uint32_t> byte = addressNamed(text);
                return byte && *byte <= 0xFF ? std::string() : text + " is not a byte";
            },
            ""))
        ->type_name("BYTE");
}

// --crop FIRST-LAST, more than once: spans in the input's own addresses.
CLI::Option* addCrop(CLI::App& verb, std::vector<Span>& crops, const std::string& what) {
    return verb
        .add_option_function<std::vector<std::string>>(
            "--crop",
            [&crops](const std::vector<std::string>& texts) {
                for (const std::string& text : texts) crops.push_back(*spanNamed(text));
            },
            what)
        ->check(CLI::Validator(
            [](std::string& text) {
                return spanNamed(text) ? std::string()
                                       : text + " is not FIRST-LAST, two addresses in order";
            },
            ""))
        ->type_name("FIRST-LAST")
        ->allow_extra_args(false);
}

// The options convert and merge share: how inputs are read and the output written.
void addConversionOptions(CLI::App& verb, ConvertSettings& settings) {
    addFormat(verb, "--from", settings.from,
              "Input format; else by content where it is ELF or a text format's, else by "
              "extension (" +
                  everyExtension() + "), else binary");
    addFormat(verb, "--to", settings.to, "Output format; else by OUTPUT's extension");
    addRom(verb, settings.rom,
           "ROM size: " + romNames() +
               " (also with K, or 1M). A binary output is the ROM, and every data byte must lie "
               "in it; default the smallest that holds the highest one. A binary input must fit "
               "it");
    addAddress(verb, "--base", settings.base,
               "Address of a binary image's first byte: taken off every address of a text input, "
               "added to every offset of a binary input");
    addCrop(verb, settings.crops,
            "Keep only the data from FIRST to LAST (inclusive, as the input gives the addresses, "
            "before --base); may be given more than once");
    addByte(verb, "--fill", settings.fill,
            "Value of the bytes no record sets in a binary output, 0x00 to 0xFF; default 0xFF");
    addAddress(verb, "--start", settings.start,
               "Start address written to a text output, in place of the input's");
    verb.add_option("--record-type", settings.recordType,
                    "Address records of a text output: 02 (segments, below 1 MiB) or 04 (linear) "
                    "for Intel HEX; S1, S2 or S3 for S-records. Default: 02 while all data lies "
                    "below 1 MiB, else 04; S-records as the name says (.s19 S1, .s28 S2, .s37 S3, "
                    "or the smallest type that holds the data), else S2 below 16 MiB, else S3")
        ->check(CLI::IsMember({"02", "04", "S1", "S2", "S3"}))
        ->type_name("TYPE");
    verb.add_option("--record-bytes", settings.recordBytes,
                    "Data bytes in each record of a text output, 1 to 255; default 32")
        ->check(CLI::Range(1, 255))
        ->type_name("N");
    verb.add_flag("--strict", settings.strict,
                  "Refuse a text input with a wrong checksum, a line that is not a record, a "
                  "short record or bytes set twice, before writing anything");
    verb.add_option("--swap", settings.swap,
                    "Move the byte at address A to A XOR (BYTES - 1): each 2- or 4-byte word "
                    "aligned to its address reversed, as srec_cat -byte-swap does; in a binary "
                    "output a word's gaps are the fill first. The start address stays")
        ->check(CLI::IsMember({2, 4}))
        ->type_name("BYTES");
    verb.add_option_function<std::string>(
            "--checksum",
            [&settings](const std::string& text) { settings.checksum = checksumNamed(text); },
            "Write at ADDR the checksum of the data from its first byte up to ADDR - 1 (unset "
            "bytes as --fill): KIND is " +
                checksumKindNames() +
                " (16-bit sum or zlib's CRC-32, low or high byte first). Bytes already there "
                "other than the fill are a conflict (status 4)")
        ->check(CLI::Validator(
            [](std::string& text) {
                return checksumNamed(text)
                           ? std::string()
                           : text + " is not KIND@ADDR with KIND one of " + checksumKindNames();
            },
            ""))
        ->type_name("KIND@ADDR");
}

// A verb that takes only some of convert's options: the others go again.
void dropOptions(CLI::App& verb, std::initializer_list<const char*> names) {
    for (const char* name : names) verb.remove_option(verb.get_option(name));
}

// --lanes N and --width W, split's and join's.
void addLaneShape(CLI::App& verb, int& lanes, int& width, const std::string& lanesHelp) {
    verb.add_option("--lanes", lanes, lanesHelp)->check(CLI::IsMember({2, 4}))->type_name("N");
    verb.add_option("--width", width, "Bytes W of a lane's word, 1 or 2; default 1")
        ->check(CLI::IsMember({1, 2}))
        ->type_name("W");
}

void addSplit(CLI::App& app, SplitSettings& settings) {
    CLI::App* split = app.add_subcommand(
        "split", "Write INPUT as byte lanes, one OUTPUT per lane: even and odd ROMs of a 16-bit "
                 "bus, or four of a 32-bit one.");
    addLaneShape(*split, settings.shape.lanes, settings.shape.width,
                 "Number of lanes N, 2 or 4; default 2. The byte at offset o from --base goes to "
                 "lane (o / W) mod N, at (o / (W * N)) * W + o mod W");
    addConversionOptions(*split, settings.convert);
    dropOptions(*split,
                {"--fill", "--start", "--record-type", "--record-bytes", "--swap", "--checksum"});
    split->get_option("--to")->description("Output format; else by each OUTPUT's extension");
    split->get_option("--rom")->description(
        "Each lane's ROM size: " + romNames() +
        "; a binary lane is the ROM, filled with 0xFF. Default for each lane the smallest that "
        "holds its data");
    split->add_option("INPUT", settings.input, "Input file; - is standard input")
        ->required()
        ->type_name("");
    split->add_option("OUTPUT", settings.outputs, "One output file per lane; - is standard output")
        ->required()
        ->type_name("");
    split->footer(exitStatusHelp());
}

void addJoin(CLI::App& app, JoinSettings& settings) {
    CLI::App* join = app.add_subcommand(
        "join", "Interleave byte lanes, one INPUT per lane in lane order, into one image "
                "written to OUTPUT (split's reverse).");
    addLaneShape(*join, settings.lanes, settings.width,
                 "Number of lanes, 2 or 4; default the number of INPUTs");
    addConversionOptions(*join, settings.convert);
    dropOptions(*join, {"--from", "--base", "--crop", "--strict", "--swap", "--checksum"});
    join->add_option("-o,--output", settings.convert.output, "Output file; - is standard output")
        ->required()
        ->type_name("OUTPUT");
    join->add_option("INPUT", settings.convert.inputs,
                     "The lanes, in lane order; - is standard input")
        ->required()
        ->type_name("");
    join->footer(exitStatusHelp());
}

void addCompare(CLI::App& app, CompareSettings& settings) {
    CLI::App* compare = app.add_subcommand(
        "compare", "Compare the images of A and B at their own addresses: nothing said when "
                   "every address agrees, else where they differ and status 4. A byte one holds "
                   "and the other not differs, and so do start addresses.");
    addByte(*compare, "--fill", settings.fill,
            "Count a byte a file does not hold as this value, 0x00 to 0xFF (a chip's erased "
            "state); without it such a byte is a difference");
    addAddress(*compare, "--base", settings.base,
               "Address of a binary input's first byte, default 0; NAME@ADDR places one input");
    addCrop(*compare, settings.crops,
            "Compare only the addresses FIRST to LAST (inclusive); may be given more than once. "
            "Data outside is said not to be compared");
    addRom(*compare, settings.rom,
           "Compare only the ROM of this size from --base (0 by default): " + romNames());
    compare
        ->add_option("A", settings.files[0],
                     "A file; - is standard input. A binary at ADDR: "
                     "NAME@ADDR")
        ->required()
        ->type_name("");
    compare->add_option("B", settings.files[1], "The other file")->required()->type_name("");
    compare->footer(exitStatusHelp());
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
    addFormat(
        *infoVerb, "--from", info.from,
        "Input format; else by content where it is ELF or a text format's, else by extension, "
        "else binary");
    infoVerb->add_flag("--json", info.json,
                       "One JSON object per file: file, format, records (count by type), ranges "
                       "(first, last, bytes), start (null when none), total, wrong_checksums, "
                       "skipped_lines, short_records, rom_too_small");
    addRom(*infoVerb, info.rom,
           "For the sums: the ROM of a binary output, " + romNames() +
               "; default the smallest that holds the data, as convert chooses it");
    addByte(*infoVerb, "--fill", info.fill,
            "For the sums: the value of the bytes no record sets, 0x00 to 0xFF; default 0xFF");
    infoVerb->add_option("FILE", info.files, "Files; - is standard input")
        ->required()
        ->type_name("");
    infoVerb->footer(exitStatusHelp());

    CLI::App* checkVerb = app.add_subcommand(
        "check", "List each damaged line of each FILE; exit 3 if there was any.");
    addFormat(
        *checkVerb, "--from", check.from,
        "Input format; else by content where it is ELF or a text format's, else by extension, "
        "else binary");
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
    return usage(
        word,
        "unknown command; the commands are convert, merge, split, join, compare, info and check");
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
    SplitSettings split;
    JoinSettings join;
    CompareSettings compare;
    addSplit(app, split);
    addJoin(app, join);
    addCompare(app, compare);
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
        return usage("",
                     "a command is required: convert, merge, split, join, compare, info or check");
    if (standardInputTwice(convert.inputs) || standardInputTwice(merge.inputs) ||
        standardInputTwice(join.convert.inputs) || standardInputTwice(compare.files) ||
        standardInputTwice(info.files) || standardInputTwice(check.files))
        return usage("standard input", "named more than once; it can be read only once");
    // Memory that runs out where no input is being read (an image copied, a
    // lane made) ends the command as a failure like any other: the stack
    // unwinds, so every output's temporary file is removed.
    try {
        if (app.got_subcommand("convert")) return endOutput(convertFiles(convert));
        if (app.got_subcommand("merge")) return endOutput(mergeFiles(merge));
        if (app.got_subcommand("split")) return endOutput(splitFile(split));
        if (app.got_subcommand("join")) return endOutput(joinFiles(join));
        if (app.got_subcommand("compare")) return endOutput(compareFiles(compare));
        if (app.got_subcommand("info")) return endOutput(infoFiles(info));
        return endOutput(checkFiles(check));
    } catch (const std::bad_alloc&) {
        complain("", 0, "out of memory");
        return endOutput(kExitFile);
    }
}
