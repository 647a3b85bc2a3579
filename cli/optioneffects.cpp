// SPDX-License-Identifier: MIT
#include "cli/optioneffects.h"

#include "cli/exits.h"
#include "cli/messages.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace pelrec::cli {
namespace {

// "--rom has no effect ...": an option that would change nothing is refused.
int noEffect(const std::string& option, const std::string& why) {
    // The empty file name leaves the message as "pelrec: --rom has no effect on ...".
    return usageError("", option + " has no effect " + why);
}

std::string conversionText(Format from, Format to) {
    return std::string("on a conversion from ") + formatInfo(from).title + " to " +
           formatInfo(to).title;
}

// "on a binary output", "on an Intel MIF output".
std::string outputText(Format to) {
    const std::string title = formatInfo(to).title;
    // Only an uppercase first letter is tested, so a title starting with a lowercase vowel would
    // still get "a".
    const bool vowel = std::string_view("AEIOU").find(title[0]) != std::string_view::npos;
    return std::string(vowel ? "on an " : "on a ") + title + " output";
}

bool isRecords(Format f) {
    return f == Format::Intel || f == Format::Motorola;
}

// The outputs of memory words, which the word's shape and the fill decide.
bool ofWords(Format f) {
    return f == Format::Vmem || f == Format::Mif || f == Format::Coe;
}

// The outputs that say where execution starts.
bool holdsStart(Format f) {
    return isRecords(f) || f == Format::CArray;
}

} // namespace

// The checks run in a fixed order, and the first option that fails is the only one told. Options
// after it are not examined.
int checkEffects(const ConvertSettings& s, const std::vector<Format>& from, Format to) {
    bool binaryIn = false, textIn = false, wordsIn = false;
    for (const Format f : from) {
        (f == Format::Binary ? binaryIn : textIn) = true;
        if (f == Format::Vmem) wordsIn = true;
    }
    const std::string conversion =
        from.empty() ? std::string("on a text output") : conversionText(from.front(), to);
    // MIF and COE take --rom as their memory depth, so there it is kept without any binary side.
    const bool depth = to == Format::Mif || to == Format::Coe; // --rom's memory
    // --rom stands when the output is binary, any input is binary, or the output is MIF or COE.
    if (s.rom != 0 && to != Format::Binary && !binaryIn && !depth)
        return noEffect("--rom", conversion);
    // A text output's unset bytes stay unset, but for a checksum's and the padding's.
    if (s.fill && to != Format::Binary && !ofWords(to) && !s.checksum && !s.flash.writeSize)
        return noEffect("--fill", "on a text output without --checksum");
    // Unlike --fill, --erased is not excused by a word output.
    if (s.flash.erased && to != Format::Binary && !s.checksum && !s.flash.writeSize)
        return noEffect("--erased", "on a text output without --checksum or --write-size");
    if (s.start && !holdsStart(to)) return noEffect("--start", outputText(to));
    const bool elfIn = std::find(from.begin(), from.end(), Format::Elf) != from.end();
    if (s.sections.chooses() && !elfIn)
        return noEffect(s.sections.only.empty() ? "--remove-section" : "--only-section",
                        "without an ELF input");
    if (s.noPad && to != Format::Binary) return noEffect("--no-pad", "on a text output");
    if (s.recordBytes && !isRecords(to)) return noEffect("--record-bytes", outputText(to));
    // With no input formats (join), textIn is false, so --strict is refused there.
    if (s.strict && !textIn) return noEffect("--strict", "on a binary input");
    if (s.recordType) {
        // "02" and "04" are taken as Intel types and any other value as Motorola's. A mismatch
        // with the output gets its own message, not "no effect". For example, --record-type 04
        // with a Motorola output is refused.
        const bool intel = *s.recordType == "02" || *s.recordType == "04";
        if (to != (intel ? Format::Intel : Format::Motorola))
            return usageError("", "--record-type " + *s.recordType + " is not a record type of " +
                                      formatInfo(to).title);
    }
    // --word-width and --word-order stand with a word output or a Vmem input.
    if (s.wordWidth && !ofWords(to) && !wordsIn) return noEffect("--word-width", conversion);
    if (s.wordOrder && !ofWords(to) && !wordsIn) return noEffect("--word-order", conversion);
    if (s.cName && to != Format::CArray) return noEffect("--c-name", outputText(to));
    // --address-unit stands when either side is Intel or Motorola records.
    if (s.addressUnit && !isRecords(to) &&
        std::none_of(from.begin(), from.end(), [](Format f) { return isRecords(f); }))
        return noEffect("--address-unit", conversion);
    return kExitOk;
}

} // namespace pelrec::cli
