// SPDX-License-Identifier: MIT
// info: what each file holds, in words or as JSON.
#include "cli/exits.h"
#include "cli/inputformat.h"
#include "cli/inputimage.h"
#include "cli/json.h"
#include "cli/messages.h"
#include "cli/romsizes.h"
#include "cli/source.h"
#include "cli/standardoutput.h"
#include "cli/verbs/sharedoptions.h"
#include "cli/verbs/verbs.h"
#include "formats/scan.h"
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
    std::uint32_t rom = 0; // the sums: the binary output's ROM, 0 as convert chooses it
    std::optional<unsigned char> fill;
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
std::vector<const char*> tooSmall(const Summary& summary) {
    std::vector<const char*> names;
    for (const CommandRom& rom : kCommandRoms)
        if (summary.end() > rom.bytes) names.push_back(rom.name);
    return names;
}

std::string hexAddress(std::uint64_t address) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%05llX", static_cast<unsigned long long>(address));
    return text;
}

void printText(const std::string& name, Format format, const Summary& summary,
               const std::optional<Sums>& sums) {
    std::string text = escaped(name) + ": " + formatInfo(format).title + "\n";
    const bool ofRecords = format == Format::Intel || format == Format::Motorola;
    if (ofRecords) {
        std::string records;
        for (const auto& [type, count] : summary.records)
            records += (records.empty() ? "" : ", ") + typeName(format, type) + " x" +
                       std::to_string(count);
        text += "  records: " + (records.empty() ? std::string("none") : records) + "\n";
    }
    if (format != Format::Binary)
        text += "  start: " + (summary.start ? addressText(*summary.start) : "none") + "\n";
    for (const DataRange& range : summary.ranges)
        text += "  " + hexAddress(range.first) + "-" + hexAddress(range.last) + "  " +
                std::to_string(range.bytes()) + " bytes\n";
    text += "  total: " + std::to_string(summary.total) + " bytes\n";
    if (ofRecords)
        text += "  wrong checksums: " + std::to_string(summary.checksums) +
                "\n  skipped lines: " + std::to_string(summary.skipped) +
                "\n  short records: " + std::to_string(summary.shortRecords) +
                "\n  overlaps: " + std::to_string(summary.overlaps) + "\n";
    if (sums) {
        char line[80];
        std::snprintf(line, sizeof line, "  sums: sum8 0x%02X, sum16 0x%04X, crc32 0x%08X\n",
                      unsigned{sums->sum8}, unsigned{sums->sum16}, unsigned{sums->crc32});
        text += line;
    }
    std::string small;
    for (const char* size : tooSmall(summary))
        small += std::string(small.empty() ? "" : " ") + size;
    text += "  ROM too small: " + (small.empty() ? std::string("none") : small) + "\n";
    print(text);
}

void printJson(const std::string& name, Format format, const Summary& summary,
               const std::optional<Sums>& sums) {
    std::string json = "{\"file\":" + jsonString(name) + ",\"format\":\"" +
                       formatInfo(format).name + "\",\"records\":{";
    bool first = true;
    for (const auto& [type, count] : summary.records) {
        json += (first ? "\"" : ",\"") + typeName(format, type) + "\":" + std::to_string(count);
        first = false;
    }
    json += "},\"ranges\":[";
    first = true;
    for (const DataRange& range : summary.ranges) {
        json += std::string(first ? "" : ",") + "{\"first\":" + std::to_string(range.first) +
                ",\"last\":" + std::to_string(range.last) +
                ",\"bytes\":" + std::to_string(range.bytes()) + "}";
        first = false;
    }
    json += "],\"start\":" + (summary.start ? std::to_string(*summary.start) : "null") +
            ",\"total\":" + std::to_string(summary.total) +
            ",\"wrong_checksums\":" + std::to_string(summary.checksums) +
            ",\"skipped_lines\":" + std::to_string(summary.skipped) +
            ",\"short_records\":" + std::to_string(summary.shortRecords) +
            ",\"overlaps\":" + std::to_string(summary.overlaps) + ",\"rom_too_small\":[";
    first = true;
    for (const char* size : tooSmall(summary)) {
        json += std::string(first ? "\"" : ",\"") + size + "\"";
        first = false;
    }
    json += "]";
    if (sums)
        json += ",\"sum8\":" + std::to_string(sums->sum8) +
                ",\"sum16\":" + std::to_string(sums->sum16) +
                ",\"crc32\":" + std::to_string(sums->crc32);
    json += "}\n";
    print(json);
}

// An ELF file's ranges and start address, from its image.
Summary summaryOf(const Image& image) {
    Summary summary;
    for (const Range& r : image.ranges()) {
        summary.ranges.push_back({r.first, r.last});
        summary.total += r.size();
    }
    summary.start = image.start();
    return summary;
}

// The sums of the binary output convert would write: the ROM given, else the
// smallest that holds the data; nothing where no ROM does.
std::optional<Sums> sumsFor(const Image& image, const InfoSettings& settings) {
    const std::optional<Span> span = extent(image);
    const std::uint64_t end = span ? std::uint64_t{span->last} + 1 : 0;
    const std::optional<std::uint32_t> rom =
        settings.rom != 0 ? std::optional<std::uint32_t>(settings.rom) : smallestRomFor(end);
    if (!rom || end > *rom) return std::nullopt;
    return sumsOf(image, 0, *rom, settings.fill.value_or(0xFF));
}

// Scans each file in turn; a file that cannot be read is told and the rest go on.
template <class Use> int scanFiles(const InfoSettings& settings, bool tellDamage, Use use) {
    int status = kExitOk;
    for (const std::string& path : settings.files) {
        std::optional<Source> source = Source::open(path);
        if (!source) {
            if (status == kExitOk) status = kExitFile;
            continue;
        }
        const Format format = formatOf(*source, path, settings.from);
        // Read twice: by records, and into the image for its sums.
        if (!source->rereadable() && !source->hold(kMaxHeldStream)) {
            if (status == kExitOk) status = kExitFile;
            continue;
        }
        Complaints complaints(source->name(), true);
        InFile in = source->read(readMode(format));
        Summary summary = scan(in, format, tellDamage ? &complaints : nullptr);
        if (in.failed()) {
            complain(source->name(), 0, "cannot be read to its end");
            if (status == kExitOk) status = kExitFile;
            continue;
        }
        Image image;
        const InputRead read = readInput(*source, path, {format, 0, {}, 0, false, true}, image);
        // What the image cannot hold (ELF that is none, data past the top, a
        // file too large for memory) is told and no summary; a text's damage
        // is the summary's to count.
        if (read.status != kExitOk && (format == Format::Elf || read.status != kExitDamage)) {
            if (status == kExitOk) status = read.status;
            continue;
        }
        if (format == Format::Elf) summary = summaryOf(image);
        // One input: every conflict is bytes its own records set twice.
        summary.overlaps = image.conflicts().size();
        const int done = use(source->name(), format, summary, sumsFor(image, settings));
        if (status == kExitOk) status = done;
    }
    return status;
}

int infoFiles(const InfoSettings& settings) {
    return scanFiles(settings, false,
                     [&](const std::string& name, Format format, const Summary& s,
                         const std::optional<Sums>& sums) {
                         (settings.json ? printJson : printText)(name, format, s, sums);
                         return kExitOk;
                     });
}

} // namespace

Verb addInfo(CLI::App& app) {
    const auto settings = std::make_shared<InfoSettings>();
    CLI::App* infoVerb =
        app.add_subcommand("info", "Show each FILE's format, records, address ranges and damage.");
    addFormat(
        *infoVerb, "--from", settings->from,
        "Input format; else by content where it is ELF or a text format's, else by extension, "
        "else binary");
    infoVerb->add_flag("--json", settings->json,
                       "One JSON object per file: file, format, records (count by type), ranges "
                       "(first, last, bytes), start (null when none), total, wrong_checksums, "
                       "skipped_lines, short_records, rom_too_small");
    addRom(*infoVerb, settings->rom,
           "For the sums: the ROM of a binary output, " + romNames() +
               "; default the smallest that holds the data, as convert chooses it");
    addByte(*infoVerb, "--fill", settings->fill,
            "For the sums: the value of the bytes no record sets, 0x00 to 0xFF; default 0xFF");
    infoVerb->add_option("FILE", settings->files, "Files; - is standard input")
        ->required()
        ->type_name("");
    infoVerb->footer(exitStatusHelp());

    return {infoVerb, [settings] { return infoFiles(*settings); },
            [settings] { return settings->files; }};
}

} // namespace pelrec::cli
