// SPDX-License-Identifier: MIT
// dump: what a file holds as a terminal shows it, a line of address, hex and
// ASCII for each 16 bytes, a gap of any size as one line.
#include "image/dump.h"
#include "cli/exits.h"
#include "cli/inputimage.h"
#include "cli/messages.h"
#include "cli/standardoutput.h"
#include "cli/verbs/sharedoptions.h"
#include "cli/verbs/verbs.h"

#include <memory>
#include <string>

namespace pelrec::cli {
namespace {

struct DumpSettings {
    std::optional<Format> from;
    std::optional<std::uint32_t> base;
    std::vector<Span> crops;
    std::string file;
};

int dumpFile(const DumpSettings& settings) {
    Image image;
    const FileRead read =
        readFile(settings.file, {settings.from, settings.base.value_or(0), settings.crops}, image);
    if (read.status != kExitOk) return read.status;
    std::string text;
    dumpImage(image, [&text](std::string_view line) {
        text.append(line);
        text += '\n';
        // Shown as it comes: a dump of 16 MiB is a million lines.
        if (text.size() >= 64 * 1024) {
            print(text);
            text.clear();
        }
    });
    print(text);
    return kExitOk;
}

} // namespace

Verb addDump(CLI::App& app) {
    const auto settings = std::make_shared<DumpSettings>();
    CLI::App* dump = app.add_subcommand(
        "dump", "Show what FILE holds: 16 bytes a line in hex and ASCII, each gap as one line.");
    addFormat(*dump, "--from", settings->from,
              "Input format; else by content where it is ELF or a text format's, else by "
              "extension, else binary");
    addAddress(*dump, "--base", settings->base,
               "Address of a binary image's first byte: taken off every address of a text input, "
               "added to every offset of a binary input");
    addCrop(*dump, settings->crops,
            "Show only the data from FIRST to LAST (inclusive, as the input gives the addresses, "
            "before --base); may be given more than once");
    dump->add_option("FILE", settings->file, "File; - is standard input")
        ->required()
        ->type_name("");
    return {dump, [settings] { return dumpFile(*settings); },
            [settings] { return std::vector<std::string>{settings->file}; }};
}

} // namespace pelrec::cli
