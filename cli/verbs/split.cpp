// SPDX-License-Identifier: MIT
// split: one input parted into byte lanes, each lane written as convert
// writes an output.
#include "cli/convertsettings.h"
#include "cli/destination.h"
#include "cli/exits.h"
#include "cli/inputformat.h"
#include "cli/inputimage.h"
#include "cli/lanes.h"
#include "cli/messages.h"
#include "cli/optioneffects.h"
#include "cli/outputclashes.h"
#include "cli/outputformat.h"
#include "cli/outputimage.h"
#include "cli/romsizes.h"
#include "cli/source.h"
#include "cli/verbs/sharedoptions.h"
#include "cli/verbs/verbs.h"

#include <memory>
#include <string>
#include <vector>

namespace pelrec::cli {
namespace {

// split: convert's input options, --to and each lane's --rom in convert.
struct SplitSettings {
    // The options convert takes: the input's options, --to, and the --rom that each lane is sized
    // by.
    ConvertSettings convert;
    LaneShape shape;
    std::string input;
    std::vector<std::string> outputs;
};

// Refuses a bad command line before anything is read. It then reads the input once into one image,
// parts that image into lanes, and writes each lane as convert writes an output.
int splitFile(const SplitSettings& settings) {
    const auto lanes = static_cast<std::size_t>(settings.shape.lanes);
    // With --lanes 4 and three OUTPUTs, this is a usage error, and no file is opened.
    if (settings.outputs.size() != lanes)
        return usageError("split", lanesNeed(lanes, "outputs", settings.outputs.size()));
    std::vector<Format> formats;
    std::vector<PlannedOutput> planned;
    for (const std::string& output : settings.outputs) {
        const std::optional<Format> format = outputFormat(settings.convert.to, output);
        if (!format) return kExitUsage;
        formats.push_back(*format);
        // The index is taken before push_back, so the first OUTPUT is 0, the second 1, and so on.
        planned.push_back({output, settings.input, static_cast<int>(planned.size())});
    }
    // The names are checked before the source is opened, so a refused set of outputs reads
    // nothing.
    if (!checkOutputs({settings.input}, planned)) return kExitUsage;

    const ConvertSettings& s = settings.convert;
    std::optional<Source> source = Source::open(settings.input);
    if (!source) return kExitFile;
    const Format from = formatOf(*source, settings.input, s.from);
    // The input's options, that is: --rom is each lane's ROM, which a text
    // lane must fit as well.
    ConvertSettings reading = s;
    reading.rom = 0;
    // Only the first lane's format is checked against the input's effects.
    if (const int refused = checkEffects(reading, {from}, formats.front())) return refused;
    Image image;
    // Without --base, a binary input starts at 0.
    InputOptions options{from,    s.base.value_or(0), s.crops, 0, s.strict, false,
                         nullptr, s.sections};
    options.shape = wordShape(s);
    options.unit = unitOf(s);
    const InputRead read = readInput(*source, settings.input, options, image);
    if (read.status != kExitOk) return read.status;
    // Only a binary input is placed at --base. A record format's addresses are its own, so its
    // lanes count from 0.
    const std::uint32_t base = read.format == Format::Binary ? options.base : 0;
    std::vector<Lane> split;
    // The lanes are sized by the user's --rom, not by the zeroed copy the input was read with.
    if (const std::optional<Refusal> refused =
            splitImage(image, base, settings.shape, settings.convert.rom, split))
        return tellRefusal(source->name(), *refused);

    Outputs outputs;
    // Lanes are written in order. A failure at lane k returns its status at once and writes no
    // later lane.
    for (std::size_t k = 0; k < lanes; ++k) {
        std::optional<Destination> destination = outputs.open(settings.outputs[k]);
        if (!destination) return kExitFile;
        // Each lane gets a copy of the settings, so one lane's ROM size never leaks into the next.
        ConvertSettings lane = settings.convert;
        lane.rom = split[k].rom;
        if (const int status =
                writeImage(split[k].image, formats[k], lane, *destination, {source->name()}))
            return status;
        if (!destination->commit()) return kExitFile;
    }
    return outputs.finish() ? kExitOk : kExitFile;
}

} // namespace

// The settings are shared by the option bindings and both closures, so they outlive this function
// until the command runs.
Verb addSplit(CLI::App& app) {
    const auto settings = std::make_shared<SplitSettings>();
    CLI::App* split = app.add_subcommand(
        "split", "Write INPUT as byte lanes, one OUTPUT per lane: even and odd ROMs of a 16-bit "
                 "bus, or four of a 32-bit one.");
    sayTheAddressRule(*split);
    // For example, with N = 2 and W = 1, offset 5 goes to lane (5 / 1) mod 2 = 1, at (5 / 2) * 1 +
    // 5 mod 1 = 2.
    addLaneOptions(*split, settings->shape.lanes, settings->shape.width,
                   "Number of lanes N, 2 or 4; default 2. The byte at offset o from --base goes "
                   "to lane (o / W) mod N, at (o / (W * N)) * W + o mod W");
    addInputOptions(*split, settings->convert);
    // Each lane is a ROM of its own: of the output options, only its format and size.
    CLI::App& output = optionGroup(*split, "Output");
    addFormat(output, "--to", settings->convert.to,
              "Output format; else by each OUTPUT's extension");
    addRom(output, settings->convert.rom,
           "Each lane's ROM size: " + romNames() +
               "; a binary lane is the ROM, filled with 0xFF. Default for each lane the smallest "
               "that holds its data");
    addNoPad(output, settings->convert.noPad);
    // The empty type name keeps the value's type out of --help.
    split->add_option("INPUT", settings->input, "Input file; - is standard input")
        ->required()
        ->type_name("");
    split->add_option("OUTPUT", settings->outputs, "One output file per lane; - is standard output")
        ->required()
        ->type_name("");
    // Only INPUT is read by name, so it alone counts when "-" is named more than once.
    return {split, [settings] { return splitFile(*settings); },
            [settings] { return std::vector<std::string>{settings->input}; }};
}

} // namespace pelrec::cli
