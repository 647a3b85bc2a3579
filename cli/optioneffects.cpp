// SPDX-License-Identifier: MIT
#include "cli/optioneffects.h"

#include "cli/exits.h"
#include "cli/messages.h"

#include <algorithm>
#include <string>

namespace pelrec::cli {
namespace {

// "--rom has no effect ...": an option that would change nothing is refused.
int noEffect(const std::string& option, const std::string& why) {
    return usageError("", option + " has no effect " + why);
}

std::string conversionText(Format from, Format to) {
    return std::string("on a conversion from ") + formatInfo(from).title + " to " +
           formatInfo(to).title;
}

} // namespace

int checkEffects(const ConvertSettings& s, const std::vector<Format>& from, Format to) {
    bool binaryIn = false, textIn = false;
    for (const Format f : from) (f == Format::Binary ? binaryIn : textIn) = true;
    const std::string conversion =
        from.empty() ? std::string("on a text output") : conversionText(from.front(), to);
    if (s.rom != 0 && to != Format::Binary && !binaryIn) return noEffect("--rom", conversion);
    // A text output's unset bytes stay unset, but for a checksum's and the padding's.
    if (s.fill && to != Format::Binary && !s.checksum && !s.flash.writeSize)
        return noEffect("--fill", "on a text output without --checksum");
    if (s.flash.erased && to != Format::Binary && !s.checksum && !s.flash.writeSize)
        return noEffect("--erased", "on a text output without --checksum or --write-size");
    if (s.start && to == Format::Binary) return noEffect("--start", "on a binary output");
    const bool elfIn = std::find(from.begin(), from.end(), Format::Elf) != from.end();
    if (s.sections.chooses() && !elfIn)
        return noEffect(s.sections.only.empty() ? "--remove-section" : "--only-section",
                        "without an ELF input");
    if (s.noPad && to != Format::Binary) return noEffect("--no-pad", "on a text output");
    if (s.recordBytes && to == Format::Binary)
        return noEffect("--record-bytes", "on a binary output");
    if (s.strict && !textIn) return noEffect("--strict", "on a binary input");
    if (s.recordType) {
        const bool intel = *s.recordType == "02" || *s.recordType == "04";
        if (to == Format::Binary || intel != (to == Format::Intel))
            return usageError("", "--record-type " + *s.recordType + " is not a record type of " +
                                      formatInfo(to).title);
    }
    return kExitOk;
}

} // namespace pelrec::cli
