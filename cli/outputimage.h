// SPDX-License-Identifier: MIT
// The one way the command writes an image to an output: in the output's
// format, with the settings' record kinds and sizes, a binary one as the ROM
// from address 0 that every data byte must lie in.
#ifndef PELREC_CLI_OUTPUTIMAGE_H
#define PELREC_CLI_OUTPUTIMAGE_H

#include "cli/convertsettings.h"
#include "cli/destination.h"
#include "image/image.h"

#include <string>
#include <vector>

namespace pelrec::cli {

// The names of a command's inputs by Origin::file, for messages about where
// bytes came from.
using InputNames = std::vector<std::string>;

// A binary input is held to a ROM named for it (--rom), as the library's
// conversion holds it; false, and told, when it is larger.
bool fitsTheRom(const Image& image, const ConvertSettings& settings, const std::string& name);

// The S-record type an output's name asks for: 1 for .s19, 2 for .s28, 3 for
// .s37 (in any case); 0 for any other name.
int sRecordTypeByName(const std::string& path);

// Writes the image into the destination's temporary file (commit() is the
// caller's). Returns the exit status; anything other than kExitOk is told: a
// usage error for a record kind that cannot reach the data, 5 for data past
// the ROM or past 16 MiB, 1 for a failed write.
int writeImage(const Image& image, Format to, const ConvertSettings& settings,
               Destination& destination, const InputNames& names);

} // namespace pelrec::cli

#endif
