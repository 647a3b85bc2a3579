// SPDX-License-Identifier: MIT
#include "cli/infokeys.h"

namespace pelrec::cli {

std::string infoKeysHelp() {
    std::string help;
    std::string inner; // the inner keys of the key last named
    const char* note = nullptr;
    // Appends the parenthesis for the key last named, such as "ranges (first, last, bytes)" or
    // "sums (first, ..., crc32; of the binary ...)", then clears it for the next key.
    const auto close = [&] {
        const std::string said = note == nullptr ? "" : note;
        if (!inner.empty() || !said.empty())
            help += " (" + inner + (inner.empty() || said.empty() ? "" : "; ") + said + ")";
        inner.clear();
        note = nullptr;
    };
    for (const InfoKey& key : kInfoKeys) {
        // Inner keys gather under the outer key before them.
        if (key.inner) {
            inner += (inner.empty() ? "" : ", ") + std::string(key.name);
            continue;
        }
        close();
        help += (help.empty() ? "" : ", ") + std::string(key.name);
        note = key.note;
    }
    // Closes the last key, "flash", whose inner keys were still pending.
    close();
    return help;
}

} // namespace pelrec::cli
