// SPDX-License-Identifier: MIT
// info: what each file holds, in words or as JSON.
#include "cli/exits.h"
#include "cli/flash.h"
#include "cli/htmlreport.h"
#include "cli/infokeys.h"
#include "cli/inputformat.h"
#include "cli/inputimage.h"
#include "cli/json.h"
#include "cli/messages.h"
#include "cli/outputimage.h"
#include "cli/romsizes.h"
#include "cli/source.h"
#include "cli/standardoutput.h"
#include "cli/verbs/sharedoptions.h"
#include "cli/verbs/verbs.h"
#include "formats/hextext.h"
#include "image/imageops.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace pelrec::cli {
namespace {

struct InfoSettings {
    std::optional<Format> from;
    bool json = false;
    bool html = false;
    std::string output;    // the page's, with --html
    std::uint32_t rom = 0; // the sums: the binary output's ROM, 0 as convert chooses it
    std::optional<unsigned char> fill;
    FlashSettings flash;
    std::vector<std::string> files;

    unsigned char fillValue() const { return fill.value_or(flash.erasedValue()); }
};

// "00" ... for Intel types; "S0" ... "S9" for S-records, and "SA" and the like
// for a line of a letter type.
std::string typeName(Format format, int type) {
    if (format != Format::Intel) return std::string("S") + static_cast<char>(type);
    char name[8];
    std::snprintf(name, sizeof name, "%02X", static_cast<unsigned>(type));
    return name;
}

// The ROM sizes a binary output may take that cannot hold all of the data: the
// smallest of the others is the one convert chooses.
std::vector<const char*> tooSmall(const Image& image) {
    const std::optional<Span> span = extent(image);
    const std::uint64_t end = span ? std::uint64_t{span->last} + 1 : 0;
    std::vector<const char*> names;
    for (const RomSize& rom : kRomSizes)
        if (end > rom.bytes) names.push_back(rom.name);
    return names;
}

bool ofRecords(Format format) {
    return format == Format::Intel || format == Format::Motorola;
}

std::uint64_t totalBytes(const Image& image) {
    std::uint64_t total = 0;
    for (const Range& range : image.ranges()) total += range.size();
    return total;
}

// What info shows of one input, all from its one read: the records and the
// damage as the read tallied them, the ranges and the start address from the
// image it built.
struct Shown {
    const std::string& name;
    const InputRead& read;
    const Image& image;
    std::optional<Sums> sums;
    const Image& written; // as the flash is written: padded to --write-size
    const FlashSettings& flash;
};

// "sums: sum8 0x00, sum16 0x0000, crc32 0x00000000"
std::string sumsLine(const Sums& sums) {
    return "sums: sum8 " + hexText(sums.sum8, 2) + ", sum16 " + hexText(sums.sum16, 4) +
           ", crc32 " + hexText(sums.crc32, 8);
}

void printText(const Shown& shown) {
    const Format format = shown.read.format;
    const DamageTally& damage = shown.read.damage;
    std::string text = escaped(shown.name) + ": " + formatInfo(format).title + "\n";
    if (ofRecords(format)) {
        std::string records;
        for (const auto& [type, count] : shown.read.byType)
            records += (records.empty() ? "" : ", ") + typeName(format, type) + " x" +
                       std::to_string(count);
        text += "  records: " + (records.empty() ? std::string("none") : records) + "\n";
    }
    const std::optional<std::uint32_t> start = shown.image.start();
    if (format != Format::Binary) text += "  start: " + (start ? hexText(*start) : "none") + "\n";
    for (const Range& range : shown.image.ranges())
        text += "  " + hexText(range.first, 5) + "-" + hexText(range.last, 5) + "  " +
                std::to_string(range.size()) + " bytes\n";
    text += "  total: " + std::to_string(totalBytes(shown.image)) + " bytes\n";
    if (ofRecords(format))
        text += "  wrong checksums: " + std::to_string(damage.checksums) +
                "\n  skipped lines: " + std::to_string(damage.notRecords) +
                "\n  short records: " + std::to_string(damage.shortRecords) +
                "\n  overlaps: " + std::to_string(damage.overlaps) + "\n";
    if (shown.sums) text += "  " + sumsLine(*shown.sums) + "\n";
    std::string small;
    for (const char* size : tooSmall(shown.image))
        small += std::string(small.empty() ? "" : " ") + size;
    text += "  ROM too small: " + (small.empty() ? std::string("none") : small) + "\n";
    for (const Span& region : shown.flash.regions)
        text += "  " + regionUseText(shown.written, region) + "\n";
    print(text);
}

void printJson(const Shown& shown) {
    const Format format = shown.read.format;
    const DamageTally& damage = shown.read.damage;
    std::string json = "{\"file\":" + jsonString(shown.name) + ",\"format\":\"" +
                       formatInfo(format).name + "\",\"records\":{";
    bool first = true;
    for (const auto& [type, count] : shown.read.byType) {
        json += (first ? "\"" : ",\"") + typeName(format, type) + "\":" + std::to_string(count);
        first = false;
    }
    json += "},\"ranges\":[";
    first = true;
    for (const Range& range : shown.image.ranges()) {
        json += std::string(first ? "" : ",") + "{\"first\":" + std::to_string(range.first) +
                ",\"last\":" + std::to_string(range.last) +
                ",\"bytes\":" + std::to_string(range.size()) + "}";
        first = false;
    }
    const std::optional<std::uint32_t> start = shown.image.start();
    json += "],\"start\":" + (start ? std::to_string(*start) : "null") +
            ",\"total\":" + std::to_string(totalBytes(shown.image)) +
            ",\"wrong_checksums\":" + std::to_string(damage.checksums) +
            ",\"skipped_lines\":" + std::to_string(damage.notRecords) +
            ",\"short_records\":" + std::to_string(damage.shortRecords) +
            ",\"overlaps\":" + std::to_string(damage.overlaps) + ",\"rom_too_small\":[";
    first = true;
    for (const char* size : tooSmall(shown.image)) {
        json += std::string(first ? "\"" : ",\"") + size + "\"";
        first = false;
    }
    json += "]";
    if (shown.sums)
        json += ",\"sum8\":" + std::to_string(shown.sums->sum8) +
                ",\"sum16\":" + std::to_string(shown.sums->sum16) +
                ",\"crc32\":" + std::to_string(shown.sums->crc32);
    if (!shown.flash.regions.empty()) {
        json += ",\"flash\":[";
        for (const Span& region : shown.flash.regions)
            json += std::string(&region == &shown.flash.regions.front() ? "" : ",") +
                    "{\"first\":" + std::to_string(region.first) +
                    ",\"last\":" + std::to_string(region.last) +
                    ",\"used\":" + std::to_string(bytesUsed(shown.written, region)) + "}";
        json += "]";
    }
    json += "}\n";
    print(json);
}

// The sums of the binary output convert would write: the ROM given, else the
// smallest that holds the data; nothing where no ROM does.
std::optional<Sums> sumsFor(const Image& image, const InfoSettings& settings) {
    const std::optional<Span> span = extent(image);
    const std::uint64_t end = span ? std::uint64_t{span->last} + 1 : 0;
    const std::optional<std::uint32_t> rom =
        settings.rom != 0 ? std::optional<std::uint32_t>(settings.rom) : smallestRomFor(end);
    if (!rom || end > *rom) return std::nullopt;
    return sumsOf(image, 0, *rom, settings.fillValue());
}

// Reads one input once, through its format's reader into an image and a tally,
// and shows what it holds. Its damage is counted, not told. A text in which no
// record is read is shown too: its lines are what info is asked about.
int showFile(const std::string& path, const InfoSettings& settings) {
    std::optional<Source> source = Source::open(path);
    if (!source) return kExitFile;
    Image image;
    const InputRead read = readInput(*source, path, {settings.from, 0, {}, 0, false, true}, image);
    const bool noRecord = read.status == kExitDamage && ofRecords(read.format) && read.records == 0;
    if (read.status != kExitOk && !noRecord) return read.status;
    Image written;
    if (settings.flash.writeSize) {
        written = image;
        padToWriteSize(written, *settings.flash.writeSize, settings.fillValue());
    }
    const Shown shown{source->name(),
                      read,
                      image,
                      sumsFor(image, settings),
                      settings.flash.writeSize ? written : image,
                      settings.flash};
    (settings.json ? printJson : printText)(shown);
    const std::optional<OutsideFlash> outside = outsideFlash(image, settings.flash.regions);
    if (!outside) return kExitOk;
    complainAt(image, outside->at, {source->name()}, outsideText(*outside));
    return kExitAddress;
}

// The memory map page of one file, or of two side by side.
int infoPage(const InfoSettings& settings) {
    HtmlReport report{settings.from, settings.files, settings.output, {}, 0xFF, {}, {}};
    if (settings.rom != 0) report.romEnd = settings.rom;
    report.fill = settings.fillValue();
    report.flash = settings.flash;
    report.sums = [&settings](const Image& image) {
        const std::optional<Sums> sums = sumsFor(image, settings);
        return sums ? sumsLine(*sums) : std::string();
    };
    return writeHtmlReport(report);
}

// Each file in turn; a file that cannot be read is told and the rest go on.
int infoFiles(const InfoSettings& settings) {
    if (settings.html) return infoPage(settings);
    if (!settings.output.empty()) return usageError("", "-o names the page of --html");
    int status = kExitOk;
    for (const std::string& path : settings.files) {
        const int done = showFile(path, settings);
        if (status == kExitOk) status = done;
    }
    return status;
}

} // namespace

Verb addInfo(CLI::App& app) {
    const auto settings = std::make_shared<InfoSettings>();
    CLI::App* infoVerb =
        app.add_subcommand("info", "Show each FILE's format, records, address ranges and damage.");
    addFromOption(*infoVerb, settings->from);
    infoVerb->add_flag("--json", settings->json, "One JSON object per file: " + infoKeysHelp());
    infoVerb
        ->add_flag("--html", settings->html,
                   "Write a memory map of FILE as one HTML page (no script, nothing fetched): its "
                   "ranges, gaps, start address, sums and damage; of two FILEs side by side, with "
                   "what only one holds and where both differ")
        ->excludes("--json");
    infoVerb
        ->add_option("-o,--output", settings->output, "The page of --html; - is standard output")
        ->type_name("OUTPUT");
    addRom(*infoVerb, settings->rom,
           "For the sums: the ROM of a binary output, " + romNames() +
               "; default the smallest that holds the data, as convert chooses it");
    addByte(*infoVerb, "--fill", settings->fill,
            "For the sums: the value of the bytes no record sets, 0x00 to 0xFF; default "
            "--erased's, 0xFF");
    addFlashOptions(*infoVerb, settings->flash);
    infoVerb->add_option("FILE", settings->files, "Files; - is standard input")
        ->required()
        ->type_name("");

    return {infoVerb, [settings] { return infoFiles(*settings); },
            [settings] { return settings->files; }};
}

} // namespace pelrec::cli
