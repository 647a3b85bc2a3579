// SPDX-License-Identifier: MIT
// compare: two inputs read into images and compared at their own addresses.
#include "cli/differences.h"
#include "cli/exits.h"
#include "cli/inputformat.h"
#include "cli/inputimage.h"
#include "cli/messages.h"
#include "cli/optionvalues.h"
#include "cli/romsizes.h"
#include "cli/source.h"
#include "cli/standardoutput.h"
#include "cli/verbs/sharedoptions.h"
#include "cli/verbs/verbs.h"
#include "formats/hextext.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelrec::cli {
namespace {

struct CompareSettings {
    std::uint32_t rom = 0;             // with the base, a window; 0: none
    std::optional<unsigned char> fill; // what a gap holds; none: a gap differs
    std::optional<std::uint32_t> base; // a binary input's first byte
    std::vector<Span> crops;           // the window; empty: every address
    std::vector<std::string> files = std::vector<std::string>(2); // A and B
};

// "0x0-0x3FFF, 0x8000-0x8FFF": the window, as a message names it.
std::string spansText(const std::vector<Span>& spans) {
    std::string text;
    for (const Span& span : spans)
        text += (text.empty() ? "" : ", ") + hexText(span.first) + "-" + hexText(span.last);
    return text;
}

// What compare looks at: the crops, else the ROM from the base; inside both
// where both are given. Empty: every address.
std::vector<Span> compareWindow(const CompareSettings& s) {
    std::vector<Span> window = disjointSpans(s.crops);
    if (s.rom == 0) return window;
    const std::uint32_t first = s.base.value_or(0);
    const auto last = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{first} + s.rom - 1, 0xFFFFFFFF));
    if (window.empty()) return {{first, last}};
    std::vector<Span> inside;
    for (const Span& span : window)
        if (span.last >= first && span.first <= last)
            inside.push_back({std::max(span.first, first), std::min(span.last, last)});
    return inside.empty() ? std::vector<Span>{{1, 0}} : inside; // an empty span: nothing
}

// Whether the image holds a byte outside the window.
bool holdsOutside(const Image& image, const std::vector<Span>& window) {
    Image outside = image;
    std::vector<Span> around;
    std::uint64_t at = 0;
    for (const Span& span : disjointSpans(window)) {
        if (span.first > at) around.push_back({static_cast<std::uint32_t>(at), span.first - 1});
        at = std::uint64_t{span.last} + 1;
    }
    if (at <= 0xFFFFFFFF) around.push_back({static_cast<std::uint32_t>(at), 0xFFFFFFFF});
    outside.crop(around);
    return !outside.empty();
}

int compareFiles(const CompareSettings& settings) {
    Image images[2];
    std::string names[2];
    for (std::size_t i = 0; i < 2; ++i) {
        const PlacedInput placed = parsePlacedInput(settings.files[i]);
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
        if (format == Format::Binary) reading.base = placed.at.value_or(settings.base.value_or(0));
        reading.file = static_cast<std::uint32_t>(i);
        const InputRead read = readInput(*source, placed.path, reading, images[i]);
        if (read.status != kExitOk) return read.status;
    }
    const std::vector<Span> window = compareWindow(settings);
    if (!window.empty())
        for (std::size_t i = 0; i < 2; ++i)
            if (holdsOutside(images[i], window))
                complain(names[i], 0,
                         "warning: data outside " + spansText(disjointSpans(window)) +
                             " was not compared");
    const std::string report = differenceReport(images[0], images[1], settings.fill, window);
    if (report.empty()) return kExitOk;
    print(report);
    return kExitConflict;
}

} // namespace

Verb addCompare(CLI::App& app) {
    const auto settings = std::make_shared<CompareSettings>();
    CLI::App* compare = app.add_subcommand(
        "compare", "Compare the images of A and B at their own addresses: nothing said when "
                   "every address agrees, else where they differ and status 4. A byte one holds "
                   "and the other not differs, and so do start addresses.");
    sayTheAddressRule(*compare);
    addByte(*compare, "--fill", settings->fill,
            "Count a byte a file does not hold as this value, 0x00 to 0xFF (a chip's erased "
            "state); without it such a byte is a difference");
    addAddress(*compare, "--base", settings->base,
               "Address of a binary input's first byte, default 0; NAME@ADDR places one input");
    addCrop(*compare, settings->crops,
            "Compare only the addresses FIRST to LAST (inclusive); may be given more than once. "
            "Data outside is said not to be compared");
    addRom(*compare, settings->rom,
           "Compare only the ROM of this size from --base (0 by default): " + romNames());
    compare
        ->add_option("A", settings->files[0],
                     "A file; - is standard input. A binary at ADDR: "
                     "NAME@ADDR")
        ->required()
        ->type_name("");
    compare->add_option("B", settings->files[1], "The other file")->required()->type_name("");
    return {compare, [settings] { return compareFiles(*settings); },
            [settings] { return settings->files; }};
}

} // namespace pelrec::cli
