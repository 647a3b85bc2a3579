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
#include "cli/swapandchecksum.h"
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
    // --from and the ELF sections read; --base, --crop, --rom, --fill and
    // --no-pad: the binary output the sums are of, as convert takes them;
    // --flash, --write-size and --erased.
    ConvertSettings window;
    std::vector<ChecksumAlgorithm> checksums; // --checksum NAME, over the sums' bytes
    bool json = false;
    bool html = false;
    std::string output; // the page's, with --html
    std::vector<std::string> files;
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

// The sums of the binary output convert writes with the same window options,
// over its bytes (in the input's own addresses); else why convert writes none.
struct BinarySums {
    std::optional<Sums> sums;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    unsigned char fill = 0xFF;
    std::string none; // why there are no sums
    // Each --checksum NAME over the same bytes: its value, else why none.
    struct Named {
        std::string name;
        std::optional<std::uint64_t> value;
        std::string none;
        int bytes = 1;
    };
    std::vector<Named> named;
};

// What info shows of one input, all from its one read: the records and the
// damage as the read tallied them, the ranges and the start address from the
// image it built.
struct Shown {
    const std::string& name;
    const InputRead& read;
    const Image& image;
    BinarySums sums;
    const Image& written; // as the flash is written: padded to --write-size
    const FlashSettings& flash;
};

// "sums over 0x0-0x3FFF, gaps 0xFF: sum8 0x00, sum16 0x0000, crc32 0x00000000",
// or "sums: none, ..." and why.
std::string sumsLine(const BinarySums& binary) {
    if (!binary.sums) return "sums: none, as convert writes no binary: " + binary.none;
    const Sums& sums = *binary.sums;
    return "sums over " + hexText(binary.first) + "-" + hexText(binary.last) + ", gaps " +
           hexText(binary.fill, 2) + ": sum8 " + hexText(sums.sum8, 2) + ", sum16 " +
           hexText(sums.sum16, 4) + ", crc32 " + hexText(sums.crc32, 8);
}

std::string sumsJson(const BinarySums& binary) {
    if (!binary.sums) return "\"sums\":null,\"sums_reason\":" + jsonString(binary.none);
    const Sums& sums = *binary.sums;
    return "\"sums\":{\"first\":" + std::to_string(binary.first) +
           ",\"last\":" + std::to_string(binary.last) + ",\"fill\":" + std::to_string(binary.fill) +
           ",\"sum8\":" + std::to_string(sums.sum8) + ",\"sum16\":" + std::to_string(sums.sum16) +
           ",\"crc32\":" + std::to_string(sums.crc32) + "},\"sums_reason\":null";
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
    text += "  " + sumsLine(shown.sums) + "\n";
    for (const BinarySums::Named& n : shown.sums.named)
        text += "  " + n.name + ": " +
                (n.value ? hexText(*n.value, 2 * n.bytes) : "none, " + n.none) + "\n";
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
    json += "]," + sumsJson(shown.sums);
    if (!shown.sums.named.empty()) {
        json += ",\"checksums\":[";
        for (const BinarySums::Named& n : shown.sums.named)
            json += std::string(&n == &shown.sums.named.front() ? "" : ",") +
                    "{\"name\":" + jsonString(n.name) +
                    ",\"value\":" + (n.value ? std::to_string(*n.value) : "null") + "}";
        json += "]";
    }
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

// The sums of the binary convert writes from this input with the window
// options, its refusals checked in the order it makes them. The image holds
// the input at its own addresses (a binary one at the base).
BinarySums sumsFor(const Image& read, Format format, const ConvertSettings& s,
                   const std::vector<ChecksumAlgorithm>& checksums = {}) {
    BinarySums binary;
    binary.fill = s.fillValue();
    const std::uint32_t base = s.base.value_or(0);
    std::optional<Image> cropped;
    if (!s.crops.empty()) {
        cropped = read;
        cropped->crop(s.crops);
    }
    const Image& image = cropped ? *cropped : read;
    const std::optional<Span> span = extent(image);
    const std::optional<std::uint32_t> start = read.start();
    if (format != Format::Binary && span && span->first < base)
        binary.none = "data at " + hexText(span->first) + " lies below the base " + hexText(base) +
                      "; --crop keeps less, or a lower --base";
    else if (format != Format::Binary && start && *start < base)
        binary.none = "start address " + hexText(*start) + " lies below the base " + hexText(base);
    else if (!span)
        binary.none = s.crops.empty() ? "holds no data" : "holds no data inside the --crop";
    else if (format == Format::Binary)
        binary.none = tooLargeForTheRom(image, s);
    if (!binary.none.empty()) return binary;
    WindowRefusal why;
    const std::optional<BinaryWindow> window = binaryWindow(image, s, {0, base}, &why);
    if (!window) {
        binary.none = why.what + (why.give.empty() ? "" : "; " + why.give);
        return binary;
    }
    binary.first = window->first;
    binary.last = static_cast<std::uint32_t>(std::uint64_t{window->first} + window->size - 1);
    binary.sums = sumsOf(image, window->first, window->size, binary.fill);
    for (const ChecksumAlgorithm& algorithm : checksums) {
        BinarySums::Named& n = binary.named.emplace_back();
        n.name = algorithm.name;
        n.bytes = algorithm.bytes();
        if (window->size % static_cast<std::uint64_t>(algorithm.unit()) != 0)
            n.none = std::to_string(window->size) + " bytes are not whole " +
                     std::to_string(8 * algorithm.unit()) + "-bit words";
        else
            n.value = checksumOver(image, algorithm, window->first, window->size, binary.fill);
    }
    return binary;
}

// Reads one input once, through its format's reader into an image and a tally,
// and shows what it holds. Its damage is counted, not told. A text in which no
// record is read is shown too: its lines are what info is asked about. A
// binary input lies at the base, as convert places it; the crop is the sums'.
int showFile(const std::string& path, const InfoSettings& settings) {
    std::optional<Source> source = Source::open(path);
    if (!source) return kExitFile;
    const ConvertSettings& window = settings.window;
    const Format format = formatOf(*source, path, window.from);
    const std::uint32_t base = format == Format::Binary ? window.base.value_or(0) : 0;
    Image image;
    const InputRead read = readInput(
        *source, path, {format, base, {}, 0, false, true, nullptr, window.sections}, image);
    const bool noRecord = read.status == kExitDamage && ofRecords(read.format) && read.records == 0;
    if (read.status != kExitOk && !noRecord) return read.status;
    const FlashSettings& flash = window.flash;
    Image written;
    if (flash.writeSize) {
        written = image;
        padToWriteSize(written, *flash.writeSize, window.fillValue());
    }
    Shown shown{source->name(), read, image, {}, flash.writeSize ? written : image, flash};
    if (noRecord)
        shown.sums.none = std::string("holds no record, read as ") + formatInfo(format).title;
    else
        shown.sums = sumsFor(shown.written, format, window, settings.checksums);
    // Where there are no sums, the sums line says why for the named ones too.
    if (!shown.sums.sums)
        for (const ChecksumAlgorithm& algorithm : settings.checksums)
            shown.sums.named.push_back(
                {algorithm.name, std::nullopt, "as there are no sums", algorithm.bytes()});
    (settings.json ? printJson : printText)(shown);
    const std::optional<OutsideFlash> outside = outsideFlash(image, settings.window.flash.regions);
    if (!outside) return kExitOk;
    complainAt(image, outside->at, {source->name()}, outsideText(*outside));
    return kExitAddress;
}

// The memory map page of one file, or of two side by side.
int infoPage(const InfoSettings& settings) {
    const ConvertSettings& window = settings.window;
    HtmlReport report{window.from, settings.files, settings.output, {}, 0xFF, {}, {}};
    if (window.rom != 0) report.romEnd = window.rom;
    report.fill = window.fillValue();
    report.flash = window.flash;
    report.base = window.base.value_or(0);
    report.sections = window.sections;
    report.sums = [&window](const Image& image, Format format) {
        return sumsLine(sumsFor(image, format, window));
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
    sayTheAddressRule(*infoVerb);
    addReadOptions(*infoVerb, settings->window);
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
    CLI::App& sums = optionGroup(*infoVerb, "Sums (of the binary convert writes)");
    addRom(sums, settings->window.rom,
           "The ROM of the binary output, " + romNames() +
               "; default the smallest that holds the data, as convert chooses it");
    addByte(sums, "--fill", settings->window.fill,
            "The value of the bytes no record sets, 0x00 to 0xFF; default --erased's, 0xFF");
    addNoPad(sums, settings->window.noPad);
    sums.add_option_function<std::vector<std::string>>(
            "--checksum",
            [settings](const std::vector<std::string>& names) {
                for (const std::string& name : names)
                    settings->checksums.push_back(*parseChecksumName(name, nullptr));
            },
            "Also a checksum of the same bytes, by its NAME: " + checksumKindNames() +
                ", any CRC of the catalogue by name or alias (pelrec checksum --list) or "
                "crc:width=...,poly=...; may be given more than once")
        ->check(CLI::Validator(
            [](std::string& name) {
                std::string why;
                return parseChecksumName(name, &why) ? std::string() : why;
            },
            ""))
        ->type_name("NAME")
        ->allow_extra_args(false);
    addFlashOptions(*infoVerb, settings->window.flash);
    infoVerb->add_option("FILE", settings->files, "Files; - is standard input")
        ->required()
        ->type_name("");

    return {infoVerb, [settings] { return infoFiles(*settings); },
            [settings] { return settings->files; }};
}

} // namespace pelrec::cli
