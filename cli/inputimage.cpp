// SPDX-License-Identifier: MIT
#include "cli/inputimage.h"

#include "cli/exits.h"
#include "cli/messages.h"
#include "image/elfimage.h"
#include "image/imagebuild.h"
#include "image/memorysize.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace pelrec::cli {
namespace {

// The warnings a lenient read shows of its damage; a count tells the rest.
constexpr std::size_t kShownWarnings = 5;

// Tells the input's damage: every line as an error under --strict, else the
// first few as warnings, once the input is read (a text of no records says
// only that), and a count of the rest. Other reports pass as they are.
class DamageReports : public Diagnostics {
  public:
    DamageReports(const std::string& name, bool strict, bool quiet)
        : name_(name), strict_(strict), quiet_(quiet), complaints_(name, strict) {}

    void report(const Diagnostic& diagnostic) override {
        if (isDamage(diagnostic.kind))
            tell(diagnostic.line, diagnostic.what);
        else
            complaints_.report(diagnostic);
    }
    // A damaged line or stretch of the input.
    void tell(std::size_t line, const std::string& what) {
        ++told_;
        if (strict_)
            complain(name_, line, what);
        else if (told_ <= kShownWarnings)
            shown_.push_back({line, "warning: " + what});
    }
    // The warnings kept back, and the count where some were left out.
    void finish() const {
        for (const auto& [line, what] : shown_) complain(name_, line, what);
        if (!strict_ && told_ > kShownWarnings)
            complain(name_, 0,
                     "warning: " + std::to_string(told_) +
                         " damaged lines in all; check lists every one, --strict refuses them");
    }
    std::size_t told() const { return told_; }

  private:
    const std::string& name_;
    bool strict_;
    bool quiet_;
    Complaints complaints_;
    std::size_t told_ = 0;
    std::vector<std::pair<std::size_t, std::string>> shown_;
};

// Hands each record to the image's builder and to the second taker, and counts
// the records of the format.
class BothTakers {
  public:
    BothTakers(ImageBuilder& builder, RecordTaker* also) : builder_(builder), also_(also) {}

    Result start() {
        if (also_ != nullptr && also_->start() != kOk) also_ = nullptr;
        return builder_.start();
    }
    template <class Record> Result take(const Record& record) {
        if (known(record)) ++records_;
        if (also_ != nullptr && also_->take(record) != kOk) also_ = nullptr;
        return builder_.take(record);
    }
    Result finish() {
        if (also_ != nullptr && also_->finish() != kOk) also_ = nullptr;
        return builder_.finish();
    }
    std::size_t records() const { return records_; }

  private:
    static bool known(const IntelRecord&) { return true; }
    static bool known(const SRecord& record) { return record.known(); } // a letter type is none

    ImageBuilder& builder_;
    RecordTaker* also_;
    std::size_t records_ = 0;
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
                   RecordTaker* also, std::size_t& records) {
    Reader reader(in, typename Reader::Decoder(options.base), &reports);
    ImageBuilder builder(image, {options.file, options.base, options.crops, &reports});
    BothTakers both(builder, also);
    const Result result = readInto(reader, both);
    records = both.records();
    return result;
}

// Bytes the input set twice to different values: damage, the later standing.
void tellOverlaps(const Image& image, std::uint32_t file, DamageReports& reports,
                  const std::string& name) {
    for (const Conflict& c : image.conflicts()) {
        if (!c.withinInput() || c.later.file != file) continue;
        reports.tell(c.later.line, addressText(c.first) + "-" + addressText(c.last) +
                                       " already set by " + escaped(name) + ":" +
                                       std::to_string(c.earlier.line));
    }
}

} // namespace

std::string addressText(std::uint64_t address) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(address));
    return text;
}

void reserveForText(Image& image, std::uint64_t textBytes) {
    // Two hex digits a byte; a record of one byte takes at least 11 characters.
    image.reserve(memorySize(textBytes / 2), memorySize(textBytes / 11));
}

InputRead readInput(Source& source, const std::string& path, const InputOptions& options,
                    Image& image, RecordTaker* also) {
    InputRead read;
    read.format = formatOf(source, path, options.from);
    const std::string& name = source.name();
    DamageReports reports(name, options.strict, options.quiet);
    // A binary stream's every byte goes into memory: held to the bound first.
    if (read.format == Format::Binary && !source.hold(kMaxHeldStream)) {
        read.status = kExitFile;
        return read;
    }
    InFile in = source.read(readMode(read.format));
    if (read.format != Format::Binary) reserveForText(image, in.size());
    Result result = kOk;
    switch (read.format) {
    case Format::Binary:
        result = buildFromBinary(image, in, {options.file, options.base, options.crops, &reports});
        break;
    case Format::Intel:
        result = readRecords<IntelReader>(in, options, reports, image, also, read.records);
        break;
    case Format::Motorola:
        result = readRecords<SRecordReader>(in, options, reports, image, also, read.records);
        break;
    case Format::Elf:
        result = buildFromElf(image, in, {options.file, options.base, options.crops, &reports});
        // libelf could not read it, or it has nothing to load: told, and damage.
        if (result == kFileError && !in.failed()) {
            read.status = kExitDamage;
            return read;
        }
        break;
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
    tellOverlaps(image, options.file, reports, name);
    reports.finish();
    read.damaged = reports.told();
    if (options.strict && read.damaged != 0) read.status = kExitDamage;
    return read;
}

} // namespace pelrec::cli
