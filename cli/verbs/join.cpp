// SPDX-License-Identifier: MIT
// join: byte lanes interleaved again into one image, written as convert
// writes an output.
#include "cli/convertsettings.h"
#include "cli/destination.h"
#include "cli/exits.h"
#include "cli/inputimage.h"
#include "cli/lanes.h"
#include "cli/messages.h"
#include "cli/optioneffects.h"
#include "cli/outputclashes.h"
#include "cli/outputformat.h"
#include "cli/outputimage.h"
#include "cli/verbs/sharedoptions.h"
#include "cli/verbs/verbs.h"

#include <memory>
#include <string>
#include <vector>

namespace pelrec::cli {
namespace {

// join: convert's output options in convert, the lanes in convert.inputs.
struct JoinSettings {
    // Output format, file, --start and the other output options come from here; the lane files are
    // its inputs, in lane order.
    ConvertSettings convert;
    int lanes = 0; // 0: as many as inputs
    // Bytes in a lane's word, set by --width; passed to joinImages as the interleave unit.
    int width = 1;
};

// Every check that can refuse the command (lane count, input count, output format, option effects,
// output clashes) runs before the output is opened. All lanes are then read in full before
// anything is interleaved.
int joinFiles(const JoinSettings& settings) {
    const std::vector<std::string>& inputs = settings.convert.inputs;
    const std::size_t lanes =
        settings.lanes != 0 ? static_cast<std::size_t>(settings.lanes) : inputs.size();
    // For example, three INPUTs and no --lanes give lanes = 3, which is refused here.
    if (lanes != 2 && lanes != 4)
        return usageError("join", "joins 2 or 4 lanes, not " + std::to_string(lanes));
    // With --lanes 4 and two INPUTs, the counts differ and lanesNeed words the refusal.
    if (inputs.size() != lanes)
        return usageError("join", lanesNeed(lanes, "inputs", inputs.size()));
    const std::optional<Format> format = outputFormat(settings.convert.to, settings.convert.output);
    if (!format) return kExitUsage;
    if (const int refused = checkEffects(settings.convert, {}, *format)) return refused;
    if (!checkOutputs(inputs, {{settings.convert.output, inputs.front()}})) return kExitUsage;

    Outputs outputs;
    std::optional<Destination> destination = outputs.open(settings.convert.output);
    if (!destination) return kExitFile;
    // One image per lane, read with no --from, base 0 and no crop, since join registers no input
    // options.
    std::vector<Image> laneImages(lanes);
    InputNames names;
    for (std::size_t k = 0; k < lanes; ++k) {
        const FileRead read = readFile(inputs[k], {}, laneImages[k]);
        // The first lane that fails ends the join with its status; the opened destination is never
        // committed.
        if (read.status != kExitOk) return read.status;
        names.push_back(read.name);
    }
    Image joined;
    // A refusal from the interleave is told against the output's name.
    if (const std::optional<Refusal> refused = joinImages(laneImages, 0, settings.width, joined))
        return tellRefusal(settings.convert.output, *refused);
    // --start replaces whatever start address the lanes gave the joined image.
    if (settings.convert.start) joined.setStart(*settings.convert.start);
    if (const int status = writeImage(joined, *format, settings.convert, *destination, names))
        return status;
    // The destination is committed before the outputs are finished; either failing gives
    // kExitFile.
    if (!destination->commit()) return kExitFile;
    return outputs.finish() ? kExitOk : kExitFile;
}

} // namespace

// The settings are shared by the option callbacks, the run lambda and the lambda that names the
// inputs. The options fill them during parsing, and they are read only when the verb runs.
Verb addJoin(CLI::App& app) {
    const auto settings = std::make_shared<JoinSettings>();
    CLI::App* join = app.add_subcommand(
        "join", "Interleave byte lanes, one INPUT per lane in lane order, into one image "
                "written to OUTPUT (split's reverse).");
    sayTheAddressRule(*join);
    addLaneOptions(*join, settings->lanes, settings->width,
                   "Number of lanes, 2 or 4; default the number of INPUTs");
    addOutputOptions(*join, settings->convert);
    join->add_option("-o,--output", settings->convert.output, "Output file; - is standard output")
        ->required()
        ->type_name("OUTPUT");
    join->add_option("INPUT", settings->convert.inputs,
                     "The lanes, in lane order; - is standard input")
        ->required()
        ->type_name("");
    return {join, [settings] { return joinFiles(*settings); },
            [settings] { return settings->convert.inputs; }};
}

} // namespace pelrec::cli
