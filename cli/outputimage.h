// SPDX-License-Identifier: MIT
// The one way the command writes an image to an output: in the output's
// format, with the settings' record kinds and sizes, a binary one as the ROM
// from the base that every data byte must lie in.
#ifndef PELREC_CLI_OUTPUTIMAGE_H
#define PELREC_CLI_OUTPUTIMAGE_H

#include "cli/convertsettings.h"
#include "cli/destination.h"
#include "image/image.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelrec::cli {

// The names of a command's inputs by Origin::file, for messages about where
// bytes came from.
using InputNames = std::vector<std::string>;

// Where the image read lies: the addresses a user types are the input's own,
// and --base says where a binary's first byte lies. A text input read with
// --base holds its addresses less the base; a binary input lies at the base.
struct Placement {
    std::uint32_t shift = 0;       // an input's own address is the image's plus shift
    std::uint32_t binaryFirst = 0; // where in the image a binary output's first byte lies
};
// convert's and info's placement for an input in that format: the base taken
// off a text or ELF input, a binary one at the base.
Placement placementOf(Format from, const ConvertSettings& settings);

// Where in the image a binary output's first byte lies: the placement's, or
// for --no-pad without --base the first crop address.
inline std::uint32_t binaryFirstOf(const ConvertSettings& settings, Placement placement) {
    if (!settings.noPad || settings.base || settings.crops.empty()) return placement.binaryFirst;
    std::uint32_t first = settings.crops.front().first;
    for (const Span& crop : settings.crops) first = std::min(first, crop.first);
    return first - std::min(first, placement.shift);
}

// A binary output's window in the image: from first, size bytes; nothing,
// with why, where the data does not fit it (status 5).
struct BinaryWindow {
    std::uint32_t first;
    std::uint32_t size;
};
struct WindowRefusal {
    std::uint32_t at = 0; // the data byte it names, whose file and line go before it
    std::string what;
    std::string give; // what to give instead, where what does not say it
};
std::optional<BinaryWindow> binaryWindow(const Image& image, const ConvertSettings& settings,
                                         Placement placement, WindowRefusal* why);

// Tells what is wrong at an address, under the file and line its byte came from.
void complainAt(const Image& image, std::uint32_t address, const InputNames& names,
                const std::string& what);

// Data outside every --flash region is told, at the first byte outside, and
// status 5; else the image is padded to --write-size and kExitOk. Both are in
// the input's own addresses: an image address plus the placement's shift.
int fitTheFlash(Image& image, const ConvertSettings& settings, const InputNames& names,
                const Placement& placement);

// A binary input is held to a ROM named for it (--rom), as the library's
// conversion holds it: why not, when it is larger; "" when it fits.
std::string tooLargeForTheRom(const Image& image, const ConvertSettings& settings);
// The same, told under name: false when it is larger.
bool fitsTheRom(const Image& image, const ConvertSettings& settings, const std::string& name);

// The S-record type an output's name asks for: 1 for .s19, 2 for .s28, 3 for
// .s37 (in any case); 0 for any other name.
int sRecordTypeByName(const std::string& path);

// Writes the image into the destination's temporary file (commit() is the
// caller's). Returns the exit status; anything other than kExitOk is told: a
// usage error for a record kind that cannot reach the data, 5 for data past
// the ROM or past 16 MiB, 1 for a failed write.
int writeImage(const Image& image, Format to, const ConvertSettings& settings,
               Destination& destination, const InputNames& names, Placement placement = {});

} // namespace pelrec::cli

#endif
