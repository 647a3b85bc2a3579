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

enum class Format { Binary, Intel, Motorola, Elf, TiTxt, Vmem, Mif, Coe, CArray };

struct FormatInfo {
    Format format;
    const char* name;  // as options name it: "hex"
    const char* title; // as reports show it: "Intel HEX"
    // The extensions that say a file is in the format, lower case and without
    // their dots, one space between two.
    std::string_view extensions;
    // The extension an output named after its input gets; for TI-TXT one that
    // says nothing when read (a .txt file is any text).
    const char* outputExtension;
    // Intel HEX is read in text mode and written with CR LF, the others are read
    // in binary mode and written with LF.
    InputMode readMode;
    OutputMode writeMode;
    // Whether the command reads and writes the format: ELF files are only
    // read, the FPGA memories and C headers only written.
    bool readable;
    bool writable;
    // Whether the window takes the format's extension as telling it: the
    // three it converts, and ELF, for which it checks no button. The others'
    // extensions are the command's alone; to the window they tell nothing.
    bool window;
};

inline constexpr FormatInfo kFormats[] = {
    {Format::Binary, "bin", "binary", "bin rom img", "bin", InputMode::Binary, OutputMode::Binary,
     true, true, true},
    {Format::Intel, "hex", "Intel HEX", "hex ihx ihex mcs", "hex", InputMode::Text,
     OutputMode::Text, true, true, true},
    {Format::Motorola, "mot", "Motorola S-records", "mot s19 s28 s37 srec sx", "mot",
     InputMode::Binary, OutputMode::Binary, true, true, true},
    // Known by its magic number before any guess; command only.
    {Format::Elf, "elf", "ELF", "elf axf", "elf", InputMode::Binary, OutputMode::Binary, true,
     false, true},
    // Known by its content (@ADDR lines and q), never by a name.
    {Format::TiTxt, "ti-txt", "TI-TXT", "", "txt", InputMode::Binary, OutputMode::Binary, true,
     true, false},
    {Format::Vmem, "vmem", "Verilog memory", "vmem", "vmem", InputMode::Binary, OutputMode::Binary,
     true, true, false},
    {Format::Mif, "mif", "Intel MIF", "mif", "mif", InputMode::Binary, OutputMode::Binary, false,
     true, false},
    {Format::Coe, "coe", "Xilinx COE", "coe", "coe", InputMode::Binary, OutputMode::Binary, false,
     true, false},
    {Format::CArray, "c-array", "C array", "h", "h", InputMode::Binary, OutputMode::Binary, false,
     true, false},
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
