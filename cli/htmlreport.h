// SPDX-License-Identifier: MIT
// info --html: one or two inputs read as info reads them and drawn as one
// memory map page, written as every output of the command is.
#ifndef PELREC_CLI_HTMLREPORT_H
#define PELREC_CLI_HTMLREPORT_H

#include "cli/flash.h"
#include "formats/formats.h"
#include "image/elfimage.h"
#include "image/image.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pelrec::cli {

struct HtmlReport {
    std::optional<Format> from;
    std::vector<std::string> files; // one, or two drawn side by side
    std::string output;             // "" or "-": standard output
    std::optional<std::uint64_t> romEnd;
    unsigned char fill = 0xFF;
    FlashSettings flash; // its regions drawn with how full each is
    // The sums line as info prints it for an image read in that format.
    std::function<std::string(const Image&, Format)> sums;
    std::uint32_t base = 0;      // where a binary input's first byte lies
    SectionChoice sections = {}; // an ELF input's sections read
};

// The exit status: a file that cannot be read, or no page written, is told.
int writeHtmlReport(const HtmlReport& report);

} // namespace pelrec::cli

#endif
