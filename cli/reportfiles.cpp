// SPDX-License-Identifier: MIT
// The info and check verbs: what a file holds, and what is wrong with it.
#include "choices.h"
#include "commands.h"
#include "exits.h"
#include "inputimage.h"
#include "io.h"
#include "json.h"
#include "messages.h"
#include "scan.h"
#include "standardoutput.h"

#include <cstdio>
#include <string>
#include <vector>

namespace pelrec::cli {
namespace {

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

void printText(const std::string& name, Format format, const Summary& summary) {
    std::string text = escaped(name) + ": " + formatInfo(format).title + "\n";
    if (format != Format::Binary) {
        std::string records;
        for (const auto& [type, count] : summary.records)
            records += (records.empty() ? "" : ", ") + typeName(format, type) + " x" +
                       std::to_string(count);
        text += "  records: " + (records.empty() ? std::string("none") : records) + "\n";
        text += "  start: " + (summary.start ? addressText(*summary.start) : "none") + "\n";
    }
    for (const DataRange& range : summary.ranges)
        text += "  " + hexAddress(range.first) + "-" + hexAddress(range.last) + "  " +
                std::to_string(range.bytes()) + " bytes\n";
    text += "  total: " + std::to_string(summary.total) + " bytes\n";
    if (format != Format::Binary)
        text += "  wrong checksums: " + std::to_string(summary.checksums) +
                "\n  skipped lines: " + std::to_string(summary.skipped) +
                "\n  short records: " + std::to_string(summary.shortRecords) + "\n";
    std::string small;
    for (const char* size : tooSmall(summary))
        small += std::string(small.empty() ? "" : " ") + size;
    text += "  ROM too small: " + (small.empty() ? std::string("none") : small) + "\n";
    print(text);
}

void printJson(const std::string& name, Format format, const Summary& summary) {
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
            ",\"short_records\":" + std::to_string(summary.shortRecords) + ",\"rom_too_small\":[";
    first = true;
    for (const char* size : tooSmall(summary)) {
        json += std::string(first ? "\"" : ",\"") + size + "\"";
        first = false;
    }
    json += "]}\n";
    print(json);
}

// Scans each file in turn; a file that cannot be read is told and the rest go on.
template <class Use> int scanFiles(const ReportSettings& settings, bool tellDamage, Use use) {
    int status = kExitOk;
    for (const std::string& path : settings.files) {
        std::optional<Source> source = Source::open(path);
        if (!source) {
            if (status == kExitOk) status = kExitFile;
            continue;
        }
        const Format format = formatOf(*source, path, settings.from);
        Complaints complaints(source->name(), true);
        // check finds nothing to tell in a binary input: it is not read, so that an
        // endless stream (check - </dev/zero) ends the command at once.
        if (tellDamage && format == Format::Binary) {
            if (status == kExitOk) status = use(source->name(), format, Summary());
            continue;
        }
        InFile in = source->read(readMode(format));
        const Summary summary = scan(in, format, tellDamage ? &complaints : nullptr);
        const int done = in.failed() ? kExitFile : use(source->name(), format, summary);
        if (in.failed()) complain(source->name(), 0, "cannot be read to its end");
        if (status == kExitOk) status = done;
    }
    return status;
}

} // namespace

int infoFiles(const ReportSettings& settings) {
    return scanFiles(settings, false,
                     [&](const std::string& name, Format format, const Summary& s) {
                         (settings.json ? printJson : printText)(name, format, s);
                         return kExitOk;
                     });
}

// A text file is read as --strict reads it, into an image, so that bytes its
// records set twice to different values are damage too. A binary one has no
// lines to check, and is not read: an endless stream ends the check at once.
int checkFiles(const ReportSettings& settings) {
    int status = kExitOk;
    for (const std::string& path : settings.files) {
        int done = kExitFile;
        if (std::optional<Source> source = Source::open(path)) {
            const Format format = formatOf(*source, path, settings.from);
            if (format == Format::Binary) {
                done = kExitOk;
            } else {
                Image image;
                done = readInput(*source, path, {format, 0, {}, 0, true}, image).status;
            }
        }
        if (status == kExitOk) status = done;
    }
    return status;
}

} // namespace pelrec::cli
