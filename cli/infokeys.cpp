// SPDX-License-Identifier: MIT
#include "cli/infokeys.h"

namespace pelrec::cli {

std::string infoKeysHelp() {
    std::string help;
    std::string ofRange;
    const auto closeRange = [&] {
        if (!ofRange.empty()) help += " (" + ofRange + ")";
        ofRange.clear();
    };
    for (const InfoKey& key : kInfoKeys) {
        if (key.ofRange) {
            ofRange += (ofRange.empty() ? "" : ", ") + std::string(key.name);
            continue;
        }
        closeRange();
        help += (help.empty() ? "" : ", ") + std::string(key.name);
        if (key.note != nullptr) help += " (" + std::string(key.note) + ")";
    }
    closeRange();
    return help;
}

} // namespace pelrec::cli
