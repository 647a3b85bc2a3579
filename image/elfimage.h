// SPDX-License-Identifier: MIT
// ELF executables of any class and byte order as images, read with libelf: the
// contents of every allocated section that has contents, at its load address
// (the physical address its segment gives it, or its own where every program
// header's physical address is 0), and the entry point as the start address,
// as objcopy writes them to Intel HEX.
#ifndef PELREC_ELFIMAGE_H
#define PELREC_ELFIMAGE_H

#include "image/imagebuild.h"
#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pelrec {

// Whether a file that starts with these bytes is ELF: its magic number.
bool looksLikeElf(const char* head, std::size_t n);

// Which sections are read, by name patterns as fnmatch takes them (objcopy's
// -j and -R): with only, those that match one of its patterns; none that
// matches one of remove. A pattern "!P" keeps a section that matches P out
// of its list whatever the others say.
struct SectionChoice {
    std::vector<std::string> only;
    std::vector<std::string> remove;
    bool chooses() const { return !only.empty() || !remove.empty(); }
};

// Whether the section named so is read.
bool sectionChosen(const SectionChoice& choice, const char* name);

// The most of an ELF file read into memory: its loadable bytes, which the
// image holds, lie within 4 GiB; the rest is tables and debugging data.
constexpr std::uint64_t kMaxElfBytes = std::uint64_t{1} << 30;

// Reads the whole input and puts its chosen sections through the crop and the
// base (subtracted, as from a text input's addresses) into the image. A file
// libelf cannot read, one larger than kMaxElfBytes, one not linked (an object
// file), one whose section header table is cut short, or one with nothing to
// load, is told to the diagnostics and gives kFileError; a section past
// 0xFFFFFFFF (its address wrapping past 64 bits included) kAddressError,
// naming it.
Result buildFromElf(Image& image, InFile& in, const BuildOptions& options,
                    const SectionChoice& sections = {});

// The names of an ELF file's sections by their index, the Origin::line of the
// bytes buildFromElf puts; empty where the file cannot be read as one.
std::vector<std::string> elfSectionNames(InFile& in);

} // namespace pelrec

#endif
