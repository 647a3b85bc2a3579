// SPDX-License-Identifier: MIT
// The convert verb: each input through the library's conversions into a
// temporary output, which replaces the target only when all went well.
#include "choices.h"
#include "commands.h"
#include "exits.h"
#include "io.h"
#include "messages.h"
#include "romsize.h"
#include "scan.h"

namespace pelrec::cli {
namespace {

int exitFor(Result result) {
    switch (result) {
    case kOk:
        return kExitOk;
    case kFileError:
        return kExitFile;
    case kSizeError:
        return kExitSize;
    case kAddressError:
        return kExitAddress;
    }
    return kExitFile;
}

// Passes reports on without their lines, which belong to an intermediate file
// nobody sees.
class WithoutLines : public Diagnostics {
  public:
    explicit WithoutLines(Diagnostics& next) : next_(next) {}
    void report(const Diagnostic& diagnostic) override {
        Diagnostic lineless = diagnostic;
        lineless.line = 0;
        next_.report(lineless);
    }

  private:
    Diagnostics& next_;
};

struct Step {
    Format from;
    Format to;
    std::uint32_t rom; // for the binary side
    Options options;
};

// What a step did: its result, and how many records of its input's format it
// read (blocks, for a binary input).
struct Converted {
    Result result;
    std::size_t records;
};

// Passes a conversion its records, counting those of the format on the way.
template <class Conversion> class Counted {
  public:
    explicit Counted(Conversion& conversion) : conversion_(conversion) {}
    Result start() { return conversion_.start(); }
    template <class Record> Result take(const Record& record) {
        if (ofTheFormat(record)) ++records_;
        return conversion_.take(record);
    }
    Result finish() { return conversion_.finish(); }
    std::size_t records() const { return records_; }

  private:
    static bool ofTheFormat(const BinaryBlock&) { return true; }
    static bool ofTheFormat(const IntelRecord&) { return true; }
    static bool ofTheFormat(const SRecord& record) { return record.known(); }

    Conversion& conversion_;
    std::size_t records_ = 0;
};

template <class Reader, class Conversion>
Converted convertWith(Reader& reader, Conversion& conversion) {
    Counted<Conversion> counted(conversion);
    const Result result = readInto(reader, counted);
    return {result, counted.records()};
}

// The step's conversion over in, its reader taking the base off.
Converted convertStep(const Step& step, InFile& in, OutFile& out) {
    const Options& options = step.options;
    if (step.from == Format::Binary) {
        BinaryReader reader(in);
        BinaryToHex conversion(out, in.size(), step.rom, options);
        return convertWith(reader, conversion);
    }
    if (step.to == Format::Binary) {
        IntelReader reader(in, IntelDecoder(options.base));
        HexToBinary conversion(out, step.rom, options);
        return convertWith(reader, conversion);
    }
    if (step.from == Format::Motorola) {
        SRecordReader reader(in, SRecordDecoder(options.base));
        MotorolaToHex conversion(out, options);
        return convertWith(reader, conversion);
    }
    IntelReader reader(in, IntelDecoder(options.base));
    HexToMotorola conversion(out, options);
    return convertWith(reader, conversion);
}

// One conversion from in into out, a file at its start; a failed read or write
// is told under the name given.
Converted runStep(const Step& step, InFile in, OutFile& out, const std::string& inName,
                  const std::string& outName) {
    Converted converted = convertStep(step, in, out);
    const bool written = out.close();
    if (in.failed()) {
        complainErrno(inName, in.error());
        converted.result = kFileError;
    } else if (!written) {
        complainErrno(outName, out.error());
        converted.result = kFileError;
    } else if (converted.result == kFileError) {
        complain(inName, 0, "changed its size while it was read");
    }
    return converted;
}

// A text input none of whose lines its reader took for a record would give an
// empty output that looks like a conversion: it is refused.
bool heldRecords(const Converted& converted, Format from, const std::string& name) {
    if (from == Format::Binary || converted.records != 0) return true;
    complain(name, 0, std::string("holds no record, read as ") + formatInfo(from).title);
    return false;
}

// A binary output's ROM: named, else the smallest that holds the input's data.
std::uint32_t romFor(const ConvertSettings& settings, Source& source, Format from, Format to) {
    if (settings.rom != 0) return settings.rom;
    if (to != Format::Binary) return kMaxRom;
    InFile in = source.read(readMode(from));
    const std::uint64_t end = scan(in, from, nullptr).end();
    return smallestRomFor(end > settings.base ? end - settings.base : 0);
}

int convertOne(const ConvertSettings& settings, const std::string& inputPath,
               const std::string& outputPath, Format to, Outputs& outputs) {
    std::optional<Source> source = Source::open(inputPath);
    if (!source) return kExitFile;
    const Format from = formatOf(*source, inputPath, settings.from);
    // A stream read more than once below (strict check, ROM size, conversion),
    // or by b2h, which needs its size first, is held whole.
    const bool readAgain = settings.strict || (to == Format::Binary && settings.rom == 0);
    if ((readAgain || from == Format::Binary) && !source->hold(kMaxHeldStream)) return kExitFile;
    if (from == to) {
        complain(source->name(), 0, std::string("is ") + formatInfo(to).name + " already");
        return kExitUsage;
    }
    Complaints complaints(source->name());
    if (settings.strict && from != Format::Binary) {
        Complaints damage(source->name(), true);
        InFile in = source->read(readMode(from));
        if (scan(in, from, &damage).damaged() != 0) return kExitDamage;
    }
    const std::uint32_t rom = romFor(settings, *source, from, to);
    std::optional<Destination> destination = outputs.open(outputPath);
    if (!destination) return kExitFile;

    Result result = kOk;
    if (from != Format::Intel && to != Format::Intel) {
        // Binary and S-records meet in Intel HEX, kept in a file of its own.
        const std::optional<ScratchFile> middle = ScratchFile::make(destination->name());
        if (!middle) return kExitFile;
        WithoutLines later(complaints);
        OutFile first = middle->writer(writeMode(Format::Intel));
        const Converted converted =
            runStep({from, Format::Intel, rom, {settings.base, &complaints}},
                    source->read(readMode(from)), first, source->name(), "a temporary file");
        if (converted.result != kOk) return exitFor(converted.result);
        if (!heldRecords(converted, from, source->name())) return kExitDamage;
        OutFile second = destination->writer(writeMode(to));
        result =
            runStep({Format::Intel, to, rom, {0, &later}}, middle->reader(readMode(Format::Intel)),
                    second, "a temporary file", destination->name())
                .result;
    } else {
        OutFile out = destination->writer(writeMode(to));
        const Converted converted =
            runStep({from, to, rom, {settings.base, &complaints}}, source->read(readMode(from)),
                    out, source->name(), destination->name());
        if (converted.result == kOk && !heldRecords(converted, from, source->name()))
            return kExitDamage;
        result = converted.result;
    }
    if (result != kOk) return exitFor(result);
    return destination->commit() ? kExitOk : kExitFile;
}

} // namespace

int convertFiles(const ConvertSettings& settings) {
    if (!settings.output.empty() && settings.inputs.size() > 1) {
        complain("", 0, "-o takes one INPUT; without it each INPUT gets its own output");
        return kExitUsage;
    }
    std::optional<Format> to = settings.to;
    if (!to && !settings.output.empty()) to = formatByExtension(settings.output);
    if (!to) {
        complain("", 0,
                 "cannot tell the output format: give --to, or -o with a .bin, .hex or "
                 ".mot name");
        return kExitUsage;
    }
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

} // namespace pelrec::cli
