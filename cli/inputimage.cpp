// SPDX-License-Identifier: MIT
#include "cli/inputimage.h"

#include "cli/exits.h"
#include "cli/messages.h"
#include "formats/hextext.h"
#include "image/elfimage.h"
#include "image/imagebuild.h"
#include "image/memorysize.h"
#include "image/titxt.h"
#include "image/vmem.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>
#include <vector>

namespace pelrec::cli {
namespace {

// The warnings a lenient read shows of its damage; a count tells the rest.
constexpr std::size_t kShownWarnings = 5;

// Counts the input's damage into the tally and tells it: every line as an
// error under --strict, else the first few as warnings, once the input is read
// (a text of no records says only that), and a count of the rest; a quiet read
// tells none of it. Other reports pass as they are.
class DamageReports : public Diagnostics {
  public:
    // damaged: what the count of the rest calls them, "damaged lines" in a text.
    DamageReports(const std::string& name, const InputOptions& options, const char* damaged,
                  DamageTally& tally)
        : name_(name), strict_(options.strict), quiet_(options.quiet), damaged_(damaged),
          complaints_(name, options.strict), tally_(tally), also_(options.damage) {}

    void report(const Diagnostic& diagnostic) override {
        if (isDamage(diagnostic.kind)) {
            tally_.count(diagnostic.kind);
            tell(diagnostic.line, diagnostic.what);
        } else {
            complaints_.report(diagnostic);
        }
    }
    // Bytes the input set twice to different values, the later at line.
    void overlap(std::size_t line, const std::string& what) {
        ++tally_.overlaps;
        tell(line, what);
    }
    // The warnings kept back, and the count where some were left out.
    void finish() const {
        for (const auto& [line, what] : shown_) complain(name_, line, what);
        if (!strict_ && !quiet_ && tally_.total() > kShownWarnings)
            complain(name_, 0,
                     "warning: " + std::to_string(tally_.total()) + " " + damaged_ +
                         " in all; check lists every one, --strict refuses them");
    }

  private:
    // A damaged line or stretch of the input, the tally already counting it.
    void tell(std::size_t line, const std::string& what) {
        if (also_ != nullptr) also_->report({line, Severity::Warning, Kind::NotARecord, what});
        if (quiet_) return;
        if (strict_)
            complain(name_, line, what);
        else if (tally_.total() <= kShownWarnings)
            shown_.push_back({line, "warning: " + what});
    }

    const std::string& name_;
    bool strict_;
    bool quiet_;
    const char* damaged_;
    Complaints complaints_;
    DamageTally& tally_;
    Diagnostics* also_;
    std::vector<std::pair<std::size_t, std::string>> shown_;
};

void countType(std::vector<RecordCount>& byType, int type) {
    auto at = std::lower_bound(byType.begin(), byType.end(), type,
                               [](const RecordCount& r, int t) { return r.type < t; });
    if (at == byType.end() || at->type != type) at = byType.insert(at, {type, 0});
    ++at->count;
}

// Hands each record to the image's builder and to the second taker, and counts
// the records by type and those of the format.
class BothTakers {
  public:
    BothTakers(ImageBuilder& builder, RecordTaker* also, InputRead& read)
        : builder_(builder), also_(also), read_(read) {}

    Result start() {
        if (also_ != nullptr && also_->start() != kOk) also_ = nullptr;
        return builder_.start();
    }
    template <class Record> Result take(const Record& record) {
        countType(read_.byType, typeOf(record));
        if (known(record)) ++read_.records;
        if (also_ != nullptr && also_->take(record) != kOk) also_ = nullptr;
        return builder_.take(record);
    }
    Result finish() {
        if (also_ != nullptr && also_->finish() != kOk) also_ = nullptr;
        return builder_.finish();
    }

  private:
    static bool known(const IntelRecord&) { return true; }
    static bool known(const SRecord& record) { return record.known(); } // a letter type is none
    static int typeOf(const IntelRecord& record) { return record.type; }
    // Each letter apart: all of them read as type 9 and up.
    static int typeOf(const SRecord& record) { return record.code; }

    ImageBuilder& builder_;
    RecordTaker* also_;
    InputRead& read_;
};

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

template <class Reader>
Result readRecords(InFile& in, const InputOptions& options, DamageReports& reports, Image& image,
                   RecordTaker* also, InputRead& read) {
    // Addresses of units are scaled first, the base then taken off the bytes'.
    Reader reader(in, typename Reader::Decoder(options.unit == 1 ? options.base : 0), &reports);
    ImageBuilder builder(image, {options.file, options.base, options.crops, &reports},
                         options.unit);
    BothTakers both(builder, also, read);
    const Result result = readInto(reader, both);
    read.wrapped = builder.wrapped();
    return result;
}

// Bytes the input set twice to different values: damage, the later standing.
// A text's pieces come from its lines, an ELF file's from its sections (by
// their index), which have no line.
void tellOverlaps(const Image& image, std::uint32_t file, DamageReports& reports,
                  const std::string& name, Format format) {
    for (const Conflict& c : image.conflicts()) {
        if (!c.withinInput() || c.later.file != file) continue;
        const std::string span = hexText(c.first) + "-" + hexText(c.last);
        if (format == Format::Elf)
            reports.overlap(0, span + " of section " + std::to_string(c.later.line) +
                                   " already set by section " + std::to_string(c.earlier.line));
        else
            reports.overlap(c.later.line, span + " already set by " + escaped(name) + ":" +
                                              std::to_string(c.earlier.line));
    }
}

// What is read in a file or a held stream: every input kind has its most.
// Complains and false past it.
bool withinLimit(Source& source, Format format) {
    if (format != Format::Binary && format != Format::Elf) return true;
    // A stream's every byte goes into memory: held to the bound first.
    if (!source.rereadable()) return source.hold(kMaxHeldStream);
    if (format == Format::Elf && source.size() > kMaxElfBytes) {
        complain(source.name(), 0,
                 "is an ELF file of " + std::to_string(source.size()) + " bytes, more than the " +
                     std::to_string(kMaxElfBytes >> 20) + " MiB read into memory");
        return false;
    }
    return true;
}

// Reads the input by its format; the verbs' one path for every input.
Result readAs(Format format, InFile& in, const InputOptions& options, DamageReports& reports,
              Image& image, RecordTaker* also, InputRead& read) {
    switch (format) {
    case Format::Binary: {
        // The crop takes the addresses the bytes lie at: the file's offsets from the base.
        std::vector<Span> offsets;
        for (const Span& c : options.crops)
            if (c.last >= options.base)
                offsets.push_back(
                    {std::max(c.first, options.base) - options.base, c.last - options.base});
        if (!options.crops.empty() && offsets.empty()) return kOk; // it keeps nothing
        return buildFromBinary(image, in, {options.file, options.base, offsets, &reports});
    }
    case Format::Intel:
        return readRecords<IntelReader>(in, options, reports, image, also, read);
    case Format::Motorola:
        return readRecords<SRecordReader>(in, options, reports, image, also, read);
    case Format::Elf:
        return buildFromElf(image, in, {options.file, options.base, options.crops, &reports},
                            options.sections);
    case Format::TiTxt:
        return buildFromTiTxt(image, in, {options.file, options.base, options.crops, &reports});
    case Format::Vmem:
        return buildFromVmem(image, in, {options.file, options.base, options.crops, &reports},
                             options.shape);
    case Format::Mif: // written only: refused before
    case Format::Coe:
    case Format::CArray:
        break;
    }
    return kFileError;
}

} // namespace

void DamageTally::count(Kind kind) {
    switch (kind) {
    case Kind::Checksum:
        ++checksums;
        break;
    case Kind::NotARecord:
        ++notRecords;
        break;
    case Kind::ShortRecord:
        ++shortRecords;
        break;
    case Kind::LineEnd:
    case Kind::AfterEnd:
    case Kind::AfterSum:
        ++lineEnds;
        break;
    case Kind::Address:
    case Kind::Size:
    case Kind::Content:
        break;
    }
}

void reserveForText(Image& image, std::uint64_t textBytes) {
    // A file's size is a claim, not data (a sparse file of 100 GiB holds one
    // record): room for at most this much is taken before, the rest grows as
    // the records come.
    constexpr std::uint64_t kMostReserved = std::uint64_t{16} << 20;
    textBytes = std::min(textBytes, kMostReserved);
    // Two hex digits a byte; a record of one byte takes at least 11 characters.
    image.reserve(memorySize(textBytes / 2), memorySize(textBytes / 11));
}

InputRead readInput(Source& source, const std::string& path, const InputOptions& options,
                    Image& image, RecordTaker* also) {
    InputRead read;
    read.format = formatOf(source, path, options.from);
    const std::string& name = source.name();
    if (!formatInfo(read.format).readable) {
        read.status = usageError(name, std::string(formatInfo(read.format).title) +
                                           " is written, never read; give --from");
        return read;
    }
    DamageReports reports(name, options, read.format == Format::Elf ? "overlaps" : "damaged lines",
                          read.damage);
    if (!withinLimit(source, read.format)) {
        read.status = kExitFile;
        return read;
    }
    InFile in = source.read(readMode(read.format));
    const bool wasEmpty = image.ranges().empty();
    Result result = kOk;
    try {
        if (read.format == Format::Intel || read.format == Format::Motorola)
            reserveForText(image, in.size());
        result = readAs(read.format, in, options, reports, image, also, read);
    } catch (const std::bad_alloc&) {
        complain(name, 0, "out of memory while reading it");
        read.status = kExitFile;
        return read;
    }
    // libelf could not read it, or it is no program, or has nothing to load:
    // told, and damage.
    if (read.format == Format::Elf && result == kFileError && !in.failed()) {
        read.status = kExitDamage;
        return read;
    }
    if (in.failed()) {
        complainErrno(name, in.error());
        read.status = kExitFile;
        return read;
    }
    if (result != kOk) {
        reports.finish();
        read.status = exitFor(result);
        return read;
    }
    if ((read.format == Format::Intel || read.format == Format::Motorola) && read.records == 0) {
        if (!options.quiet)
            complain(name, 0,
                     std::string("holds no record, read as ") + formatInfo(read.format).title);
        read.status = kExitDamage;
        return read;
    }
    tellOverlaps(image, options.file, reports, name, read.format);
    reports.finish();
    if (wasEmpty && image.ranges().empty() && !options.quiet) {
        complain(name, 0,
                 options.crops.empty() ? "holds no data" : "holds no data inside the --crop");
        read.status = kExitDamage;
        return read;
    }
    if (options.strict && read.damage.total() != 0) read.status = kExitDamage;
    return read;
}

FileRead readFile(const std::string& path, const InputOptions& options, Image& image) {
    std::optional<Source> source = Source::open(path);
    if (!source) return {kExitFile, path, 0};
    const InputRead read = readInput(*source, path, options, image);
    return {read.status, source->name(), read.format == Format::Binary ? options.base : 0};
}

} // namespace pelrec::cli
