// SPDX-License-Identifier: MIT
// The convert verb: each input through the library's conversions into a
// temporary output, which replaces the target only when all went well.
#include "commands.h"
#include "formats.h"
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

Result convertStep(const Step& step, InFile& in, OutFile& out) {
    if (step.from == Format::Binary) return binaryToHex(in, out, step.rom, step.options);
    if (step.to == Format::Binary) return hexToBinary(in, out, step.rom, step.options);
    if (step.from == Format::Motorola) return motorolaToHex(in, out, step.options);
    return hexToMotorola(in, out, step.options);
}

// One conversion from in into out, a file at its start; a failed read or write
// is told under the name given.
Result runStep(const Step& step, InFile in, OutFile& out, const std::string& inName,
               const std::string& outName) {
    const Result result = convertStep(step, in, out);
    const bool written = out.close();
    if (in.failed()) {
        complainErrno(inName, in.error());
        return kFileError;
    }
    if (!written) {
        complainErrno(outName, out.error());
        return kFileError;
    }
    if (result == kFileError) complain(inName, 0, "changed its size while it was read");
    return result;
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
        complain(source->name(), 0, std::string("is ") + formatName(to) + " already");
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
        result = runStep({from, Format::Intel, rom, {settings.base, &complaints}},
                         source->read(readMode(from)), first, source->name(), "a temporary file");
        if (result == kOk) {
            OutFile second = destination->writer(writeMode(to));
            result = runStep({Format::Intel, to, rom, {0, &later}},
                             middle->reader(readMode(Format::Intel)), second, "a temporary file",
                             destination->name());
        }
    } else {
        OutFile out = destination->writer(writeMode(to));
        result = runStep({from, to, rom, {settings.base, &complaints}},
                         source->read(readMode(from)), out, source->name(), destination->name());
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
            {settings.output.empty() ? withExtension(input, *to) : settings.output, input});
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
