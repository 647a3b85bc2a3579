// SPDX-License-Identifier: MIT
#include "cli/lists.h"

#include "cli/exits.h"
#include "cli/infokeys.h"
#include "cli/swapandchecksum.h"
#include "formats/formats.h"
#include "library/romsize.h"

namespace pelrec::cli {
namespace {

// able points at a bool member of FormatInfo. nullptr takes every format; otherwise a format is
// kept only where that flag is set. Order follows kFormats.
std::string formatNames(bool FormatInfo::*able) {
    std::string text;
    for (const FormatInfo& info : kFormats)
        if (able == nullptr || info.*able) text += std::string(info.name) + "\n";
    return text;
}

// One name per line, in kRomSizes order.
std::string romSizeNames() {
    std::string text;
    for (const RomSize& rom : kRomSizes) text += std::string(rom.name) + "\n";
    return text;
}

// Each space becomes a line break and the text gets a closing newline, so "a b" gives "a\nb\n".
// Empty text stays empty rather than becoming a lone newline.
std::string lines(const std::string& words) {
    std::string text;
    for (const char c : words) text += c == ' ' ? '\n' : c;
    return text.empty() ? text : text + "\n";
}

// The statuses as their numbers, in kExitStatuses order.
std::string exitStatuses() {
    std::string text;
    for (const ExitStatus& exit : kExitStatuses)
        text += std::to_string(static_cast<int>(exit.status)) + "\n";
    return text;
}

std::string infoKeys() {
    // Each once: "first" and "last" are keys of both "ranges" and "flash".
    std::string text = "\n";
    for (const InfoKey& key : kInfoKeys)
        if (text.find("\n" + std::string(key.name) + "\n") == std::string::npos)
            text += std::string(key.name) + "\n";
    return text.substr(1);
}

// Each list's items are built only when that list is asked for.
struct List {
    std::string_view name;
    std::string (*items)();
};
const List kLists[] = {
    {"formats", [] { return formatNames(nullptr); }},
    {"input-formats", [] { return formatNames(&FormatInfo::readable); }},
    {"output-formats", [] { return formatNames(&FormatInfo::writable); }},
    {"rom-sizes", romSizeNames},
    {"checksum-kinds", [] { return lines(checksumKindNames()); }},
    {"info-keys", infoKeys},
    {"exit-statuses", exitStatuses},
};

} // namespace

// Names come in kLists order.
std::vector<std::string> listNames() {
    std::vector<std::string> names;
    for (const List& list : kLists) names.emplace_back(list.name);
    return names;
}

std::optional<std::string> listed(std::string_view name) {
    // The first list of that name answers; an unknown name gives nullopt.
    for (const List& list : kLists)
        if (list.name == name) return list.items();
    return std::nullopt;
}

} // namespace pelrec::cli
