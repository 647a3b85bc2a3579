// SPDX-License-Identifier: MIT
// check: each damaged line of each file told, and status 3 if there was any.
#include "cli/exits.h"
#include "cli/flash.h"
#include "cli/inputformat.h"
#include "cli/inputimage.h"
#include "cli/outputimage.h"
#include "cli/source.h"
#include "cli/verbs/sharedoptions.h"
#include "cli/verbs/verbs.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelrec::cli {
namespace {

struct CheckSettings {
    std::optional<Format> from;
    FlashSettings flash;
    std::vector<std::string> files;
};

// A text file is read as --strict reads it, into an image, so that bytes its
// records set twice to different values are damage too. A binary one has no
// lines to check, and is not read: an endless stream ends the check at once.
int checkFiles(const CheckSettings& settings) {
    int status = kExitOk;
    for (const std::string& path : settings.files) {
        int done = kExitFile;
        if (std::optional<Source> source = Source::open(path)) {
            const Format format = formatOf(*source, path, settings.from);
            if (format == Format::Binary) {
                done = kExitOk;
            } else {
                Image image;
                done = readInput(*source, path, {format, 0, {}, 0, true, false, nullptr, {}}, image)
                           .status;
                if (const auto outside = outsideFlash(image, settings.flash.regions)) {
                    complainAt(image, outside->at, {source->name()}, outsideText(*outside));
                    if (done == kExitOk) done = kExitAddress;
                }
            }
        }
        if (status == kExitOk) status = done;
    }
    return status;
}

} // namespace

Verb addCheck(CLI::App& app) {
    const auto settings = std::make_shared<CheckSettings>();
    CLI::App* checkVerb = app.add_subcommand(
        "check", "List each damaged line of each FILE; exit 3 if there was any.");
    addFromOption(*checkVerb, settings->from);
    addFlashOptions(*checkVerb, settings->flash, false);
    checkVerb->add_option("FILE", settings->files, "Files; - is standard input")
        ->required()
        ->type_name("");
    return {checkVerb, [settings] { return checkFiles(*settings); },
            [settings] { return settings->files; }};
}

} // namespace pelrec::cli
