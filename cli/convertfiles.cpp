// SPDX-License-Identifier: MIT
// The convert and merge verbs: inputs read once into the sparse image, which is
// written in the output's format into a temporary file that replaces the
// target only when all went well. Between the two text formats, where nothing
// asks for more than the library does, the output is the library's own
// conversion of the same records, written as they are read.
#include "cli/choices.h"
#include "cli/commands.h"
#include "cli/exits.h"
#include "cli/inputimage.h"
#include "cli/io.h"
#include "cli/messages.h"
#include "cli/outputimage.h"

#include <type_traits>

namespace pelrec::cli {
namespace {

// "--rom has no effect ...": an option that would change nothing is refused.
int noEffect(const std::string& option, const std::string& why) {
    return usageError("", option + " has no effect " + why);
}

std::string conversionText(Format from, Format to) {
    return std::string("on a conversion from ") + formatInfo(from).title + " to " +
           formatInfo(to).title;
}

// Refuses the options that do nothing for inputs of these formats and the output's.
int checkEffects(const ConvertSettings& s, const std::vector<Format>& from, Format to) {
    bool binaryIn = false, textIn = false;
    for (const Format f : from) (f == Format::Binary ? binaryIn : textIn) = true;
    const std::string conversion = conversionText(from.front(), to);
    if (s.rom != 0 && to != Format::Binary && !binaryIn) return noEffect("--rom", conversion);
    if (s.fill && to != Format::Binary && !s.checksum)
        return noEffect("--fill", "on a text output without --checksum");
    if (s.start && to == Format::Binary) return noEffect("--start", "on a binary output");
    if (s.recordBytes && to == Format::Binary)
        return noEffect("--record-bytes", "on a binary output");
    if (s.strict && !textIn) return noEffect("--strict", "on a binary input");
    if (s.recordType) {
        const bool intel = *s.recordType == "02" || *s.recordType == "04";
        if (to == Format::Binary || intel != (to == Format::Intel))
            return usageError("", "--record-type " + *s.recordType + " is not a record type of " +
                                      formatInfo(to).title);
    }
    return kExitOk;
}

// Whether the options ask for more than the library's conversion gives.
bool asksForMore(const ConvertSettings& s) {
    return !s.crops.empty() || s.start || s.recordType || s.recordBytes || s.swap || s.checksum;
}

// The library's record-for-record conversion between the text formats, as a
// second taker of the reader's records.
template <class Conversion> class LibraryConversion : public RecordTaker {
  public:
    LibraryConversion(OutFile& out, std::uint32_t base)
        : options_{base, nullptr}, conversion_(out, options_) {}

    Result start() override { return note(conversion_.start()); }
    Result take(const IntelRecord& record) override { return give(record); }
    Result take(const SRecord& record) override { return give(record); }
    Result finish() override {
        finished_ = note(conversion_.finish()) == kOk;
        return failed_ ? kFileError : kOk;
    }
    bool succeeded() const { return finished_ && !failed_; }

  private:
    template <class Record> Result give(const Record& record) {
        if constexpr (std::is_same_v<Record, typename Conversion::Reader::Record>)
            return note(conversion_.take(record));
        else
            return kOk;
    }
    Result note(Result result) {
        if (result != kOk) failed_ = true;
        return result;
    }

    Options options_;
    Conversion conversion_;
    bool failed_ = false;
    bool finished_ = false;
};

// The library's conversion of the text formats, when the pair is one of its.
template <class Conversion>
int convertText(Source& source, const std::string& path, const InputOptions& options,
                const ConvertSettings& s, Destination& destination) {
    Image image;
    const InputNames names{source.name()};
    bool stands = false;
    {
        OutFile out = destination.writer(writeMode(Conversion::kTo));
        LibraryConversion<Conversion> library(out, options.base);
        const InputRead read = readInput(source, path, options, image, &library);
        if (read.status != kExitOk) return read.status;
        if (s.start) image.setStart(*s.start);
        // Bytes set twice are written once, the later value, as the image holds them.
        // The library writes S2 records, which an .s19 or .s37 name does not ask for.
        const int named = sRecordTypeNamed(destination.name());
        stands = library.succeeded() && !read.wrapped && !image.start() && !asksForMore(s) &&
                 image.conflicts().empty() && (named == 0 || named == 2);
        if (const int refused = applyChores(image, s, source.name(), Conversion::kTo))
            return refused;
        if (!out.close()) {
            complainErrno(destination.name(), out.error());
            return kExitFile;
        }
    }
    return stands ? kExitOk : writeImage(image, Conversion::kTo, s, destination, names);
}

int convertOne(const ConvertSettings& s, const std::string& inputPath,
               const std::string& outputPath, Format to, Outputs& outputs) {
    std::optional<Source> source = Source::open(inputPath);
    if (!source) return kExitFile;
    const Format from = formatOf(*source, inputPath, s.from);
    if (const int refused = checkEffects(s, {from}, to)) return refused;
    // Made before the input is read, so that a signal meanwhile finds it.
    std::optional<Destination> destination = outputs.open(outputPath);
    if (!destination) return kExitFile;
    const InputOptions options{from, s.base.value_or(0), s.crops, 0, s.strict};
    int status = kExitOk;
    if (from == Format::Intel && to == Format::Motorola) {
        status = convertText<HexToMotorola>(*source, inputPath, options, s, *destination);
    } else if (from == Format::Motorola && to == Format::Intel) {
        status = convertText<MotorolaToHex>(*source, inputPath, options, s, *destination);
    } else {
        Image image;
        const InputRead read = readInput(*source, inputPath, options, image);
        if (read.status != kExitOk) return read.status;
        if (from == Format::Binary && !fitsTheRom(image, s, source->name())) return kExitSize;
        if (s.start) image.setStart(*s.start);
        if (const int refused = applyChores(image, s, source->name(), to)) return refused;
        status = writeImage(image, to, s, *destination, {source->name()});
    }
    if (status != kExitOk) return status;
    return destination->commit() ? kExitOk : kExitFile;
}

// The output format: --to, else the output's extension.
std::optional<Format> outputFormat(const ConvertSettings& s) {
    std::optional<Format> to = s.to;
    if (!to && !s.output.empty()) to = formatByExtension(s.output);
    if (!to)
        complain("", 0,
                 "cannot tell the output format: give --to, or -o with a .bin, .hex or "
                 ".mot name");
    return to;
}

// Where two inputs give one byte different values, under --overlap error.
int tellConflicts(const Image& image, const InputNames& names) {
    std::size_t told = 0;
    for (const Conflict& c : image.conflicts()) {
        if (c.withinInput()) continue;
        if (++told > 10) continue;
        complain(names[c.later.file], c.later.line,
                 addressText(c.first) + "-" + addressText(c.last) + " already set by " +
                     escaped(names[c.earlier.file]) +
                     (c.earlier.line != 0 ? ":" + std::to_string(c.earlier.line) : ""));
    }
    if (told > 10) complain("", 0, std::to_string(told) + " conflicts in all");
    return told == 0 ? kExitOk : kExitConflict;
}

} // namespace

int convertFiles(const ConvertSettings& settings) {
    if (!settings.output.empty() && settings.inputs.size() > 1) {
        complain("", 0, "-o takes one INPUT; without it each INPUT gets its own output");
        return kExitUsage;
    }
    const std::optional<Format> to = outputFormat(settings);
    if (!to) return kExitUsage;
    std::vector<PlannedOutput> planned;
    for (const std::string& input : settings.inputs)
        planned.push_back(
            {settings.output.empty() ? outputName(input, *to) : settings.output, input});
    if (!checkOutputs(settings.inputs, planned)) return kExitUsage;
    int status = kExitOk;
    Outputs outputs;
    for (const PlannedOutput& output : planned) {
        const int done = convertOne(settings, output.of, output.path, *to, outputs);
        if (status == kExitOk) status = done;
    }
    if (!outputs.finish() && status == kExitOk) status = kExitFile;
    return status;
}

int mergeFiles(const ConvertSettings& settings) {
    const std::optional<Format> to = outputFormat(settings);
    if (!to) return kExitUsage;
    std::vector<PlacedInput> inputs;
    InputNames paths;
    for (const std::string& word : settings.inputs) {
        inputs.push_back(placedInput(word));
        paths.push_back(inputs.back().path);
    }
    if (!checkOutputs(paths, {{settings.output, paths.front()}})) return kExitUsage;

    // Every input opened and its format told before anything is read.
    std::vector<Source> sources;
    std::vector<Format> formats;
    InputNames names;
    for (const PlacedInput& input : inputs) {
        std::optional<Source> source = Source::open(input.path);
        if (!source) return kExitFile;
        formats.push_back(formatOf(*source, input.path, settings.from));
        if (input.at && formats.back() != Format::Binary)
            return usageError(source->name(), std::string("@ADDR places a binary input; this is ") +
                                                  formatInfo(formats.back()).title);
        names.push_back(source->name());
        sources.push_back(std::move(*source));
    }
    if (const int refused = checkEffects(settings, formats, *to)) return refused;

    Outputs outputs;
    std::optional<Destination> destination = outputs.open(settings.output);
    if (!destination) return kExitFile;
    Image image(settings.overlap);
    std::uint64_t textBytes = 0;
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (formats[i] != Format::Binary) textBytes += sources[i].size();
    reserveForText(image, textBytes);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const InputOptions options{formats[i], inputs[i].at.value_or(settings.base.value_or(0)),
                                   settings.crops, static_cast<std::uint32_t>(i), settings.strict};
        const InputRead read = readInput(sources[i], inputs[i].path, options, image);
        if (read.status != kExitOk) return read.status;
    }
    if (settings.overlap == Overlap::Error)
        if (const int conflict = tellConflicts(image, names)) return conflict;
    if (settings.start) image.setStart(*settings.start);
    if (const int refused = applyChores(image, settings, "", *to)) return refused;
    if (const int status = writeImage(image, *to, settings, *destination, names)) return status;
    if (!destination->commit()) return kExitFile;
    return outputs.finish() ? kExitOk : kExitFile;
}

} // namespace pelrec::cli
