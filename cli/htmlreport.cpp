// SPDX-License-Identifier: MIT
#include "cli/htmlreport.h"

#include "cli/destination.h"
#include "cli/exits.h"
#include "cli/flash.h"
#include "cli/inputimage.h"
#include "cli/messages.h"
#include "cli/outputclashes.h"
#include "cli/outputimage.h"
#include "cli/source.h"
#include "image/elfimage.h"
#include "image/htmlmap.h"

#include <memory>

namespace pelrec::cli {
namespace {

// Every damaged line and overlap of one input, for the page's list.
class DamageList : public Diagnostics {
  public:
    void report(const Diagnostic& diagnostic) override {
        list.push_back({diagnostic.line, diagnostic.what});
    }
    std::vector<MapDamage> list;
};

// One input as the map shows it; the image it points at is its own.
struct ReadFile {
    std::unique_ptr<Image> image = std::make_unique<Image>();
    MapFile map;
};

// The section each range of an ELF input starts in, by the index its bytes
// carry as their origin.
std::vector<std::pair<std::uint32_t, std::string>> sectionsOf(Source& source, const Image& image) {
    InFile in = source.read(InputMode::Binary);
    const std::vector<std::string> names = elfSectionNames(in);
    std::vector<std::pair<std::uint32_t, std::string>> sections;
    for (const Range& range : image.ranges()) {
        const std::optional<Origin> origin = image.originOf(range.first);
        if (origin && origin->line < names.size() && !names[origin->line].empty())
            sections.emplace_back(range.first, names[origin->line]);
    }
    return sections;
}

int readOne(const HtmlReport& report, const std::string& path, ReadFile& file) {
    std::optional<Source> source = Source::open(path);
    if (!source) return kExitFile;
    const Format format = formatOf(*source, path, report.from);
    // An ELF input is read again for its sections' names.
    if (format == Format::Elf && !source->rereadable() && !source->hold(kMaxHeldStream))
        return kExitFile;
    DamageList damage;
    InputOptions options{format, format == Format::Binary ? report.base : 0, {}, 0, false, true};
    options.sections = report.sections;
    options.damage = &damage;
    const InputRead read = readInput(*source, path, options, *file.image);
    // A text of damaged lines is still drawn, its damage listed.
    if (read.status != kExitOk && (format == Format::Elf || read.status != kExitDamage))
        return read.status;
    if (read.status == kExitDamage && file.image->ranges().empty() && damage.list.empty())
        damage.list.push_back(
            {0, std::string("holds no record, read as ") + formatInfo(format).title});
    file.map.name = source->name();
    file.map.format = formatInfo(format).title;
    file.map.image = file.image.get();
    if (format == Format::Elf) file.map.sections = sectionsOf(*source, *file.image);
    file.map.damage = std::move(damage.list);
    if (report.sums) file.map.sums = report.sums(*file.image, format);
    return kExitOk;
}

} // namespace

int writeHtmlReport(const HtmlReport& report) {
    if (report.files.size() > 2)
        return usageError("", "--html draws one FILE, or two side by side");
    const std::string output = report.output.empty() ? "-" : report.output;
    std::vector<PlannedOutput> planned{{output, report.files.front()}};
    if (!checkOutputs(report.files, planned)) return kExitUsage;
    Outputs outputs;
    // Made before the inputs are read, so that a signal meanwhile finds it.
    std::optional<Destination> destination = outputs.open(output);
    if (!destination) return kExitFile;
    std::vector<ReadFile> files(report.files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        if (const int status = readOne(report, report.files[i], files[i])) return status;

    MapSettings settings;
    settings.romEnd = report.romEnd;
    settings.fill = report.fill;
    // The first file is the one held to the flash; the second is drawn beside it.
    const Image& image = *files[0].image;
    if (const std::optional<OutsideFlash> outside = outsideFlash(image, report.flash.regions))
        settings.outside = MapOutside{outside->address, outsideText(*outside)};
    // The map shows the file's own bytes; how full a region is counts the
    // padding a programmer writes too.
    Image written = image;
    if (report.flash.writeSize) padToWriteSize(written, *report.flash.writeSize, report.fill);
    for (const Span& region : report.flash.regions)
        settings.flash.push_back({region.first, region.last, bytesUsed(written, region)});
    const std::string page =
        htmlMap(files[0].map, files.size() == 2 ? &files[1].map : nullptr, settings);
    {
        OutFile out = destination->writer(OutputMode::Binary);
        out.write(page.data(), page.size());
        if (!out.close()) {
            complainErrno(destination->name(), out.error());
            return kExitFile;
        }
    }
    if (!destination->commit()) return kExitFile;
    if (!outputs.finish()) return kExitFile;
    if (!settings.outside) return kExitOk;
    complainAt(image, settings.outside->address, {files[0].map.name}, settings.outside->what);
    return kExitAddress;
}

} // namespace pelrec::cli
