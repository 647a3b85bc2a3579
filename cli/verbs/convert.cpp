// SPDX-License-Identifier: MIT
// convert: each input read once into the sparse image, which is written in the
// output's format into a temporary file that replaces the target only when all
// went well. Between the two text formats, where nothing asks for more than
// the library does, the output is the library's own conversion of the same
// records, written as they are read.
#include "cli/convertsettings.h"
#include "cli/destination.h"
#include "cli/exits.h"
#include "cli/inputimage.h"
#include "cli/messages.h"
#include "cli/optioneffects.h"
#include "cli/outputclashes.h"
#include "cli/outputformat.h"
#include "cli/outputimage.h"
#include "cli/verbs/sharedoptions.h"
#include "cli/verbs/verbs.h"

#include <memory>
#include <type_traits>

namespace pelrec::cli {
namespace {

// Whether the options ask for more than the library's conversion gives.
bool asksForMore(const ConvertSettings& s) {
    return !s.crops.empty() || s.start || s.recordType || s.recordBytes || s.swap || s.checksum ||
           s.flash.writeSize || s.addressUnit;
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
        const Placement placement = placementOf(Conversion::kFrom, s);
        if (const int refused = fitTheFlash(image, s, names, placement)) return refused;
        // Bytes set twice are written once, the later value, as the image holds them.
        // The library writes S2 records, which an .s19 or .s37 name does not ask for.
        const int named = sRecordTypeByName(destination.name());
        stands = library.succeeded() && !read.wrapped && !image.start() && !asksForMore(s) &&
                 image.conflicts().empty() && (named == 0 || named == 2);
        if (const int refused =
                swapAndChecksum(image, s, source.name(), Conversion::kTo, placement))
            return refused;
        if (!out.close()) {
            complainErrno(destination.name(), out.error());
            return kExitFile;
        }
    }
    return stands ? kExitOk
                  : writeImage(image, Conversion::kTo, s, destination, names,
                               placementOf(Conversion::kFrom, s));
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
    const InputOptions options{from,    s.base.value_or(0), s.crops,      0,        s.strict, false,
                               nullptr, s.sections,         wordShape(s), unitOf(s)};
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
        const Placement placement = placementOf(from, s);
        if (const int refused = fitTheFlash(image, s, {source->name()}, placement)) return refused;
        if (const int refused = swapAndChecksum(image, s, source->name(), to, placement))
            return refused;
        status = writeImage(image, to, s, *destination, {source->name()}, placement);
    }
    if (status != kExitOk) return status;
    return destination->commit() ? kExitOk : kExitFile;
}

int convertFiles(const ConvertSettings& settings) {
    if (!settings.output.empty() && settings.inputs.size() > 1) {
        complain("", 0, "-o takes one INPUT; without it each INPUT gets its own output");
        return kExitUsage;
    }
    const std::optional<Format> to = outputFormat(settings.to, settings.output);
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

} // namespace

Verb addConvert(CLI::App& app) {
    const auto settings = std::make_shared<ConvertSettings>();
    CLI::App* convert = app.add_subcommand(
        "convert", "Convert each INPUT into another format, keeping every address.");
    sayTheAddressRule(*convert);
    addInputOptions(*convert, *settings);
    addOutputOptions(*convert, *settings);
    addSwapAndChecksum(*convert, *settings);
    addFlashOptions(*convert, settings->flash);
    addWordOptions(*convert, *settings);
    convert
        ->add_option("-o,--output", settings->output,
                     "Output file, with one INPUT; - is standard output. Without it each INPUT "
                     "gets its name with the extension of --to")
        ->type_name("OUTPUT");
    convert->add_option("INPUT", settings->inputs, "Input files; - is standard input")
        ->required()
        ->type_name("");
    return {convert, [settings] { return convertFiles(*settings); },
            [settings] { return settings->inputs; }};
}

} // namespace pelrec::cli
