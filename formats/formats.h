// SPDX-License-Identifier: MIT
// The one table of file formats: each format's name, title and extensions, and
// how its files are read and written. The exports take their modes from it; the
// command its option values, help texts and guesses; the window its drops.
#ifndef PELREC_FORMATS_H
#define PELREC_FORMATS_H

#include "platform/files.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pelrec {

enum class Format { Binary, Intel, Motorola, Elf };

struct FormatInfo {
    Format format;
    const char* name;  // as options name it: "hex"
    const char* title; // as reports show it: "Intel HEX"
    // The extensions that say a file is in the format, lower case and without
    // their dots, one space between two.
    std::string_view extensions;
    // Intel HEX is read in text mode and written with CR LF, the others are read
    // in binary mode and written with LF.
    InputMode readMode;
    OutputMode writeMode;
    // Whether the command writes the format too; ELF files are only read.
    bool writable;
};

inline constexpr FormatInfo kFormats[] = {
    {Format::Binary, "bin", "binary", "bin rom img", InputMode::Binary, OutputMode::Binary, true},
    {Format::Intel, "hex", "Intel HEX", "hex ihx ihex mcs", InputMode::Text, OutputMode::Text,
     true},
    {Format::Motorola, "mot", "Motorola S-records", "mot s19 s28 s37 srec sx", InputMode::Binary,
     OutputMode::Binary, true},
    // Known by its magic number before any guess; command only.
    {Format::Elf, "elf", "ELF", "elf axf", InputMode::Binary, OutputMode::Binary, false},
};

const FormatInfo& formatInfo(Format format);
inline InputMode readMode(Format format) {
    return formatInfo(format).readMode;
}
inline OutputMode writeMode(Format format) {
    return formatInfo(format).writeMode;
}

// Whether two names are the same but for the case of their ASCII letters.
bool sameLetters(std::string_view a, std::string_view b);

// The format of a name of the table ("bin" "hex" "mot"), exactly; nothing for
// any other text.
std::optional<Format> formatByName(std::string_view name);

// Where the extension of a file name begins (its dot), or npos when it has
// none: the last dot of the name's last component, unless that dot begins it
// (".hex" is a name without an extension).
std::size_t extensionAt(std::string_view path);

// The format whose extension the file name has, in any case (FIRMWARE.HEX is
// Intel HEX); nothing for a name without an extension or with one no format
// claims.
std::optional<Format> formatByExtension(std::string_view path);

// A format's extensions as a reader types them: ".hex .ihx .ihex .mcs".
std::string extensionList(Format format);

} // namespace pelrec

#endif
