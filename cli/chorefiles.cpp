// SPDX-License-Identifier: MIT
// The split, join and compare verbs, and convert's --swap and --checksum:
// inputs read into images, the chore done, the outputs written as convert
// writes them.
#include "cli/chores.h"
#include "cli/commands.h"
#include "cli/exits.h"
#include "cli/inputimage.h"
#include "cli/io.h"
#include "cli/messages.h"
#include "cli/outputimage.h"
#include "cli/standardoutput.h"

#include <string>
#include <vector>

namespace pelrec::cli {
namespace {

// The output's format: --to, else its extension.
std::optional<Format> outputFormat(const std::optional<Format>& to, const std::string& path) {
    if (to) return to;
    const std::optional<Format> byName = formatByExtension(path);
    if (byName && formatInfo(*byName).writable) return byName;
    usageError(path, "cannot tell the output format: give --to, or a .bin, .hex or .mot name");
    return std::nullopt;
}

int tell(const std::string& name, const Refusal& refused) {
    if (refused.status == kExitUsage) return usageError(name, refused.what);
    complain(name, 0, refused.what);
    return refused.status;
}

// Opens and reads one input with convert's input options. A binary input's
// first byte lies at --base, so offsets from --base are the same for every
// format; the base is returned with the format.
struct Read {
    int status;
    std::string name;
    std::uint32_t base; // the address of offset 0 in the image
};

Read readOne(const std::string& path, const ConvertSettings& s, Image& image,
             std::uint32_t file = 0) {
    std::optional<Source> source = Source::open(path);
    if (!source) return {kExitFile, path, 0};
    const InputOptions options{s.from, s.base.value_or(0), s.crops, file, s.strict};
    const InputRead read = readInput(*source, path, options, image);
    return {read.status, source->name(), read.format == Format::Binary ? options.base : 0};
}

std::string lanesNeed(std::size_t lanes, const char* what, std::size_t given) {
    return std::to_string(lanes) + " lanes need " + std::to_string(lanes) + " " + what + ", not " +
           std::to_string(given);
}

} // namespace

int applyChores(Image& image, const ConvertSettings& s, const std::string& name, Format to) {
    if (s.swap) {
        // A binary output holds the fill where a word is partly there.
        if (to == Format::Binary) fillPartWords(image, *s.swap, s.fill.value_or(0xFF));
        if (const std::optional<Refusal> refused = swapImage(image, *s.swap))
            return tell(name, *refused);
    }
    if (s.checksum)
        if (const std::optional<Refusal> refused =
                writeChecksum(image, *s.checksum, s.fill.value_or(0xFF)))
            return tell(name, *refused);
    return kExitOk;
}

int splitFile(const SplitSettings& settings) {
    const auto lanes = static_cast<std::size_t>(settings.shape.lanes);
    if (settings.outputs.size() != lanes)
        return usageError("split", lanesNeed(lanes, "outputs", settings.outputs.size()));
    std::vector<Format> formats;
    std::vector<PlannedOutput> planned;
    for (const std::string& output : settings.outputs) {
        const std::optional<Format> format = outputFormat(settings.convert.to, output);
        if (!format) return kExitUsage;
        formats.push_back(*format);
        planned.push_back({output, settings.input});
    }
    if (!checkOutputs({settings.input}, planned)) return kExitUsage;

    Image image;
    const Read read = readOne(settings.input, settings.convert, image);
    if (read.status != kExitOk) return read.status;
    std::vector<Lane> split;
    if (const std::optional<Refusal> refused =
            splitImage(image, read.base, settings.shape, settings.convert.rom, split))
        return tell(read.name, *refused);

    Outputs outputs;
    for (std::size_t k = 0; k < lanes; ++k) {
        std::optional<Destination> destination = outputs.open(settings.outputs[k]);
        if (!destination) return kExitFile;
        ConvertSettings lane = settings.convert;
        lane.rom = split[k].rom;
        if (const int status =
                writeImage(split[k].image, formats[k], lane, *destination, {read.name}))
            return status;
        if (!destination->commit()) return kExitFile;
    }
    return outputs.finish() ? kExitOk : kExitFile;
}

int joinFiles(const JoinSettings& settings) {
    const std::vector<std::string>& inputs = settings.convert.inputs;
    const std::size_t lanes =
        settings.lanes != 0 ? static_cast<std::size_t>(settings.lanes) : inputs.size();
    if (lanes != 2 && lanes != 4)
        return usageError("join", "joins 2 or 4 lanes, not " + std::to_string(lanes));
    if (inputs.size() != lanes)
        return usageError("join", lanesNeed(lanes, "inputs", inputs.size()));
    const std::optional<Format> format = outputFormat(settings.convert.to, settings.convert.output);
    if (!format) return kExitUsage;
    if (!checkOutputs(inputs, {{settings.convert.output, inputs.front()}})) return kExitUsage;

    Outputs outputs;
    std::optional<Destination> destination = outputs.open(settings.convert.output);
    if (!destination) return kExitFile;
    std::vector<Image> laneImages(lanes);
    InputNames names;
    for (std::size_t k = 0; k < lanes; ++k) {
        const Read read = readOne(inputs[k], {}, laneImages[k]);
        if (read.status != kExitOk) return read.status;
        names.push_back(read.name);
    }
    Image joined;
    if (const std::optional<Refusal> refused = joinImages(laneImages, 0, settings.width, joined))
        return tell(settings.convert.output, *refused);
    if (settings.convert.start) joined.setStart(*settings.convert.start);
    if (const int status = writeImage(joined, *format, settings.convert, *destination, names))
        return status;
    if (!destination->commit()) return kExitFile;
    return outputs.finish() ? kExitOk : kExitFile;
}

int compareFiles(const CompareSettings& settings) {
    Image images[2];
    ConvertSettings reading;
    reading.base = settings.base;
    Read reads[2];
    for (std::size_t i = 0; i < 2; ++i) {
        reads[i] = readOne(settings.files[i], reading, images[i], static_cast<std::uint32_t>(i));
        if (reads[i].status != kExitOk) return reads[i].status;
        // Both at offsets from the base: a binary input's first byte at 0.
        if (reads[i].base != 0) images[i].offset(-std::int64_t{reads[i].base});
    }
    std::uint32_t rom = settings.rom;
    if (rom == 0) {
        const std::optional<std::uint32_t> both = romForBoth(images[0], images[1], 0);
        if (!both)
            return usageError("", "the files hold data past 16 MiB from the base; give --rom or "
                                  "--base");
        rom = *both;
    }
    const std::string report =
        differenceReport(images[0], images[1], 0, rom, settings.fill.value_or(0xFF));
    if (report.empty()) return kExitOk;
    print(report);
    return kExitConflict;
}

} // namespace pelrec::cli
