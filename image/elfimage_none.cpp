// SPDX-License-Identifier: MIT
// ELF input where libelf is not at hand (the Windows build): an ELF file is
// still known by its magic number, and refused by name rather than read as
// binary.
#include "image/elfimage.h"

#include <cstring>

namespace pelrec {

bool looksLikeElf(const char* head, std::size_t n) {
    return n >= 4 && std::memcmp(head,
                                 "\x7F"
                                 "ELF",
                                 4) == 0;
}

Result buildFromElf(Image&, InFile&, const BuildOptions& options, const SectionChoice&) {
    if (options.diagnostics != nullptr)
        options.diagnostics->report(
            {0, Severity::Error, Kind::Content, "ELF input is not part of this build"});
    return kFileError;
}

std::vector<std::string> elfSectionNames(InFile&) {
    return {};
}

} // namespace pelrec
