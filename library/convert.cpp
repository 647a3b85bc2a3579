// SPDX-License-Identifier: MIT
#include "library/convert.h"

#include <cstdio>

namespace pelrec {

void reportAddressError(const Options& options, std::size_t line, std::uint64_t address,
                        std::uint32_t rom) {
    if (options.diagnostics == nullptr) return;
    char what[128];
    if (address < options.base) {
        std::snprintf(what, sizeof what, "record at 0x%llX lies below the base 0x%X",
                      static_cast<unsigned long long>(address), options.base);
    } else {
        char limit[32];
        if (rom != 0)
            std::snprintf(limit, sizeof limit, "the %u KiB ROM", rom / 1024);
        else
            std::snprintf(limit, sizeof limit, "the 1 MiB address range");
        const int n = std::snprintf(what, sizeof what, "record at 0x%llX lies past %s",
                                    static_cast<unsigned long long>(address), limit);
        if (options.base != 0 && n > 0 && static_cast<std::size_t>(n) < sizeof what)
            std::snprintf(what + n, sizeof what - static_cast<std::size_t>(n),
                          " above the base 0x%X", options.base);
    }
    options.diagnostics->report({line, Severity::Error, Kind::Address, what});
}

} // namespace pelrec
