// SPDX-License-Identifier: MIT
#include "library/convert.h"

#include "formats/hextext.h"

#include <string>

namespace pelrec {

std::string belowBaseText(std::uint64_t address, std::uint32_t base, int digits) {
    return hexText(address, digits) + " lies below the base " + hexText(base, digits);
}

void reportAddressError(const Options& options, std::size_t line, std::uint64_t address,
                        std::uint32_t rom) {
    if (options.diagnostics == nullptr) return;
    // Being below the base is checked first and reported on its own, whatever the ROM size.
    if (address < options.base) {
        options.diagnostics->report({line, Severity::Error, Kind::Address,
                                     "record at " + belowBaseText(address, options.base)});
        return;
    }
    // For example, rom 32768 reads "the 32 KiB ROM"; rom 0 names the 1 MiB range.
    std::string what = "record at " + hexText(address) + " lies past " +
                       (rom != 0 ? "the " + std::to_string(rom / 1024) + " KiB ROM"
                                 : std::string("the 1 MiB address range"));
    // The base is named only when it is nonzero, to show that the limit counts from it.
    if (options.base != 0) what += " above the base " + hexText(options.base);
    options.diagnostics->report({line, Severity::Error, Kind::Address, what});
}

} // namespace pelrec
