// SPDX-License-Identifier: MIT
// merge: the inputs read in order into one image, written as convert writes.
#include "cli/convertsettings.h"
#include "cli/destination.h"
#include "cli/exits.h"
#include "cli/inputimage.h"
#include "cli/messages.h"
#include "cli/optioneffects.h"
#include "cli/optionvalues.h"
#include "cli/outputclashes.h"
#include "cli/outputformat.h"
#include "cli/outputimage.h"
#include "cli/verbs/sharedoptions.h"
#include "cli/verbs/verbs.h"
#include "formats/hextext.h"

#include <memory>
#include <vector>

namespace pelrec::cli {
namespace {

// Where two inputs give one byte different values, under --overlap error.
// Two binaries that both lie at the base without @ADDR are most likely meant
// to lie apart: the hint says how.
int tellConflicts(const Image& image, const InputNames& names, const std::vector<bool>& atBase) {
    // Counts every conflict between two inputs; a conflict inside one input is skipped here.
    std::size_t told = 0;
    for (const Conflict& c : image.conflicts()) {
        if (c.withinInput()) continue;
        // Only the first 10 are told, but counting goes on, so 13 conflicts give 10 messages and
        // then "13 conflicts in all".
        if (++told > 10) continue;
        const bool bothAtBase = atBase[c.later.file] && atBase[c.earlier.file];
        // Told at the later input's line; an earlier line of 0 adds no ":LINE" after the earlier
        // file's name.
        complain(names[c.later.file], c.later.line,
                 hexText(c.first) + "-" + hexText(c.last) + " already set by " +
                     escaped(names[c.earlier.file]) +
                     (c.earlier.line != 0 ? ":" + std::to_string(c.earlier.line) : "") +
                     (bothAtBase ? "; both are binaries at the base: " +
                                       escaped(names[c.later.file]) + "@ADDR places one at ADDR"
                                 : ""));
    }
    if (told > 10) complain("", 0, std::to_string(told) + " conflicts in all");
    // Any conflict told makes the status kExitConflict.
    return told == 0 ? kExitOk : kExitConflict;
}

// The steps run in order: output format, the NAME@ADDR words, output clashes, then every source
// opened and its format told, and the option effects checked against those formats. Only after
// that is the output opened and the inputs read into one image. Conflicts, --start, the flash
// regions, swap and checksum follow, in that order, before the image is written and committed.
int mergeFiles(const ConvertSettings& settings) {
    const std::optional<Format> to = outputFormat(settings.to, settings.output);
    if (!to) return kExitUsage;
    std::vector<PlacedInput> inputs;
    InputNames paths;
    for (const std::string& word : settings.inputs) {
        inputs.push_back(parsePlacedInput(word));
        // A malformed NAME@ADDR stops the merge before any file is opened.
        if (!inputs.back().wrong.empty()) return usageError(word, inputs.back().wrong);
        paths.push_back(inputs.back().path);
    }
    // The clash check gets the paths with any @ADDR taken off, so "a.bin@0x100" is compared as
    // "a.bin".
    if (!checkOutputs(paths, {{settings.output, paths.front()}})) return kExitUsage;

    // Every input opened and its format told before anything is read.
    std::vector<Source> sources;
    std::vector<Format> formats;
    InputNames names;
    for (const PlacedInput& input : inputs) {
        std::optional<Source> source = Source::open(input.path);
        if (!source) return kExitFile;
        formats.push_back(formatOf(*source, input.path, settings.from));
        // @ADDR is refused on any input whose format is not binary, even when --from chose that
        // format.
        if (input.at && formats.back() != Format::Binary)
            return usageError(source->name(), std::string("@ADDR places a binary input; this is ") +
                                                  formatInfo(formats.back()).title);
        names.push_back(source->name());
        // Each source stays open in the vector, so that reading starts only once every input's
        // format is known.
        sources.push_back(std::move(*source));
    }
    // Option effects are checked with every input's format, so an option that means nothing for
    // these inputs is refused before the output exists.
    if (const int refused = checkEffects(settings, formats, *to)) return refused;

    Outputs outputs;
    std::optional<Destination> destination = outputs.open(settings.output);
    if (!destination) return kExitFile;
    // The image keeps the --overlap choice and records conflicts as the inputs are read into it.
    Image image(settings.overlap);
    std::uint64_t textBytes = 0;
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (formats[i] != Format::Binary) textBytes += sources[i].size();
    reserveForText(image, textBytes);
    // True for a binary with no @ADDR. Two such inputs both lie at the base, which drives the hint
    // in tellConflicts.
    std::vector<bool> atBase;
    for (std::size_t i = 0; i < sources.size(); ++i)
        atBase.push_back(formats[i] == Format::Binary && !inputs[i].at);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // Every input at its own addresses: a binary one at its @ADDR, else at
        // the base; a text input's as it gives them.
        const std::uint32_t at =
            formats[i] == Format::Binary ? inputs[i].at.value_or(settings.base.value_or(0)) : 0;
        // The fourth field is the input's index i, the same index that names and atBase are kept
        // in.
        const InputOptions options{formats[i],
                                   at,
                                   settings.crops,
                                   static_cast<std::uint32_t>(i),
                                   settings.strict,
                                   false,
                                   nullptr,
                                   settings.sections,
                                   wordShape(settings),
                                   unitOf(settings)};
        const InputRead read = readInput(sources[i], inputs[i].path, options, image);
        // The first input that fails to read ends the merge with its status.
        if (read.status != kExitOk) return read.status;
    }
    // Under --overlap first or last the image has already chosen a value, so only error tells
    // conflicts.
    if (settings.overlap == Overlap::Error)
        if (const int conflict = tellConflicts(image, names, atBase)) return conflict;
    if (settings.start) image.setStart(*settings.start);
    // One space for all inputs; a binary output starts at the base.
    const Placement placement{0, settings.base.value_or(0)};
    // Flash regions are checked before swap and checksum change the image, and both before the
    // write.
    if (const int refused = fitTheFlash(image, settings, names, placement)) return refused;
    if (const int refused = swapAndChecksum(image, settings, "", *to, placement)) return refused;
    if (const int status = writeImage(image, *to, settings, *destination, names, placement))
        return status;
    if (!destination->commit()) return kExitFile;
    return outputs.finish() ? kExitOk : kExitFile;
}

} // namespace

// The settings are shared by the option callbacks and the two lambdas returned. --overlap's check
// admits only error, first and last, so any text that is neither first nor last here is error.
Verb addMerge(CLI::App& app) {
    const auto settings = std::make_shared<ConvertSettings>();
    CLI::App* merge = app.add_subcommand(
        "merge", "Read the INPUTs in order into one image and write it to OUTPUT.");
    sayTheAddressRule(*merge);
    addInputOptions(*merge, *settings);
    addOutputOptions(*merge, *settings);
    addSwapAndChecksum(*merge, *settings);
    addFlashOptions(*merge, settings->flash);
    addWordOptions(*merge, *settings);
    merge
        ->add_option_function<std::string>(
            "--overlap",
            [settings](const std::string& text) {
                settings->overlap = text == "first"  ? Overlap::First
                                    : text == "last" ? Overlap::Last
                                                     : Overlap::Error;
            },
            "Where two inputs give one byte different values: error (status 4, the default), "
            "or keep the first or the last")
        ->check(CLI::IsMember({"error", "first", "last"}))
        ->type_name("WHICH");
    merge->add_option("-o,--output", settings->output, "Output file; - is standard output")
        ->required()
        ->type_name("OUTPUT");
    merge
        ->add_option("INPUT", settings->inputs,
                     "Input files, in order; - is standard input. A binary input at ADDR: "
                     "NAME@ADDR")
        ->required()
        ->type_name("");
    return {merge, [settings] { return mergeFiles(*settings); },
            [settings] {
                std::vector<std::string> paths;
                for (const std::string& word : settings->inputs)
                    paths.push_back(parsePlacedInput(word).path);
                return paths;
            }};
}

} // namespace pelrec::cli
