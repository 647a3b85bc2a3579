// SPDX-License-Identifier: MIT
// The split, join and compare verbs, and convert's --swap and --checksum:
// inputs read into images, the chore done, the outputs written as convert
// writes them.
#include "cli/choices.h"
#include "cli/chores.h"
#include "cli/commands.h"
#include "cli/exits.h"
#include "cli/inputimage.h"
#include "cli/io.h"
#include "cli/messages.h"
#include "cli/outputimage.h"
#include "cli/standardoutput.h"

#include <algorithm>
#include <string>
#include <vector>

namespace pelrec::cli {
namespace {

// The output's format: --to, else its extension.
std::optional<Format> outputFormat(const std::optional<Format>& to, const std::string& path) {
    // --to is used even when the extension names another format. An extension naming a format that
    // is not writable is refused just like an unknown one. After usageError, nothing is returned
    // and the callers return kExitUsage.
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

// The base is returned only for a binary input, because a text input's addresses are its own. For
// example, a binary read with --base 0x8000 returns 0x8000, while an Intel input returns 0.
Read readOne(const std::string& path, const ConvertSettings& s, Image& image,
             std::uint32_t file = 0) {
    std::optional<Source> source = Source::open(path);
    if (!source) return {kExitFile, path, 0};
    const InputOptions options{s.from, s.base.value_or(0), s.crops, file, s.strict};
    const InputRead read = readInput(*source, path, options, image);
    return {read.status, source->name(), read.format == Format::Binary ? options.base : 0};
}

// For example, lanesNeed(4, "inputs", 3) gives "4 lanes need 4 inputs, not 3".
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
    // A refusal from the swap returns before any checksum is written.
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
    // Every output's format is settled before the input is opened, so a name with no format fails
    // early.
    for (const std::string& output : settings.outputs) {
        const std::optional<Format> format = outputFormat(settings.convert.to, output);
        if (!format) return kExitUsage;
        formats.push_back(*format);
        planned.push_back({output, settings.input});
    }
    if (!checkOutputs({settings.input}, planned)) return kExitUsage;

    Image image;
    // splitImage measures lanes from read.base, which is the --base of a binary input or 0 for a
    // text one.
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
        // Each lane is written with its own chip size from splitImage, not with the --rom option,
        // which may be 0.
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
    // Without --lanes, the input count is the lane count. So three inputs are refused with "joins
    // 2 or 4 lanes, not 3", and --lanes 4 with two inputs with "4 lanes need 4 inputs, not 2".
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
        // Lanes are read with empty settings: the format is detected, the base is 0 and there are
        // no crops. This matches joinImages placing the result at 0.
        const Read read = readOne(inputs[k], {}, laneImages[k]);
        if (read.status != kExitOk) return read.status;
        names.push_back(read.name);
    }
    Image joined;
    if (const std::optional<Refusal> refused = joinImages(laneImages, 0, settings.width, joined))
        return tell(settings.convert.output, *refused);
    // The start is set on the joined image, because joinImages builds it anew.
    if (settings.convert.start) joined.setStart(*settings.convert.start);
    if (const int status = writeImage(joined, *format, settings.convert, *destination, names))
        return status;
    if (!destination->commit()) return kExitFile;
    return outputs.finish() ? kExitOk : kExitFile;
}

namespace {

// "0x0-0x3FFF, 0x8000-0x8FFF": the window, as a message names it.
std::string spansText(const std::vector<Span>& spans) {
    std::string text;
    for (const Span& span : spans)
        text += (text.empty() ? "" : ", ") + addressText(span.first) + "-" + addressText(span.last);
    return text;
}

// What compare looks at: the crops, else the ROM from the base; inside both
// where both are given. Empty: every address.
std::vector<Span> compareWindow(const CompareSettings& s) {
    // The crops are made disjoint first. With no ROM they alone are the window, and an empty
    // window means every address.
    std::vector<Span> window = disjointSpans(s.crops);
    if (s.rom == 0) return window;
    const std::uint32_t first = s.base.value_or(0);
    // The end is computed in 64 bits and clamped. For example, base 0x8000 with ROM 0x8000 gives
    // 0x8000-0xFFFF, and base 0xFFFF0000 with ROM 0x20000 stops at 0xFFFFFFFF.
    const auto last = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{first} + s.rom - 1, 0xFFFFFFFF));
    if (window.empty()) return {{first, last}};
    std::vector<Span> inside;
    // Each crop is clipped to the ROM span. For example, crop 0x7000-0x9000 with ROM 0x8000-0xFFFF
    // gives 0x8000-0x9000, and crops wholly outside are dropped.
    for (const Span& span : window)
        if (span.last >= first && span.first <= last)
            inside.push_back({std::max(span.first, first), std::min(span.last, last)});
    // {1, 0} is returned rather than an empty vector, because an empty window would mean every
    // address.
    return inside.empty() ? std::vector<Span>{{1, 0}} : inside; // an empty span: nothing
}

// Whether the image holds a byte outside the window.
bool holdsOutside(const Image& image, const std::vector<Span>& window) {
    // The complement of the window is cropped out of a copy, so the caller's image is left as it
    // is. For example, window 0x100-0x1FF gives around = 0-0xFF and 0x200-0xFFFFFFFF.
    Image outside = image;
    std::vector<Span> around;
    std::uint64_t at = 0;
    for (const Span& span : disjointSpans(window)) {
        if (span.first > at) around.push_back({static_cast<std::uint32_t>(at), span.first - 1});
        // at is 64-bit, so a span ending at 0xFFFFFFFF gives 0x100000000 and no tail is added.
        at = std::uint64_t{span.last} + 1;
    }
    if (at <= 0xFFFFFFFF) around.push_back({static_cast<std::uint32_t>(at), 0xFFFFFFFF});
    outside.crop(around);
    return !outside.empty();
}

} // namespace

int compareFiles(const CompareSettings& settings) {
    Image images[2];
    std::string names[2];
    for (std::size_t i = 0; i < 2; ++i) {
        // Each file's format is always detected, since compare takes no --from.
        const PlacedInput placed = placedInput(settings.files[i]);
        std::optional<Source> source = Source::open(placed.path);
        if (!source) return kExitFile;
        names[i] = source->name();
        const Format format = formatOf(*source, placed.path, std::nullopt);
        if (placed.at && format != Format::Binary)
            return usageError(names[i], std::string("@ADDR places a binary input; this is ") +
                                            formatInfo(format).title);
        // A text input's addresses are its own; a binary's first byte lies at
        // its @ADDR, else at --base.
        InputOptions reading;
        reading.from = format;
        // A binary input's first byte goes at @ADDR, else at --base, else at 0.
        if (format == Format::Binary) reading.base = placed.at.value_or(settings.base.value_or(0));
        // The indexes 0 and 1 tell the two inputs apart in what the images record.
        reading.file = static_cast<std::uint32_t>(i);
        const InputRead read = readInput(*source, placed.path, reading, images[i]);
        if (read.status != kExitOk) return read.status;
    }
    const std::vector<Span> window = compareWindow(settings);
    // An empty window means every address was compared, so there is nothing to warn about.
    if (!window.empty())
        for (std::size_t i = 0; i < 2; ++i)
            if (holdsOutside(images[i], window))
                complain(names[i], 0,
                         "warning: data outside " + spansText(disjointSpans(window)) +
                             " was not compared");
    const std::string report = differenceReport(images[0], images[1], settings.fill, window);
    // Agreement exits OK. Otherwise the report goes to standard output and the exit status is
    // kExitConflict.
    if (report.empty()) return kExitOk;
    print(report);
    return kExitConflict;
}

} // namespace pelrec::cli
