// SPDX-License-Identifier: MIT
#include "cli/inputformat.h"

#include "cli/messages.h"
#include "formats/guess.h"
#include "image/elfimage.h"

namespace pelrec::cli {

Format formatOf(Source& source, const std::string& path, std::optional<Format> named) {
    if (named) return *named;
    // An undamaged record decides at once; anything else waits for the whole head.
    TextGuess guess;
    std::string_view head;
    for (bool whole = false, decided = false; !decided;) {
        head = source.readAhead(kGuessBytes, whole);
        guess = textFormatOf(head, whole);
        decided = guess.certain || whole || head.size() >= kGuessBytes;
    }
    // An ELF file says so in its first bytes, which no text record begins with.
    const std::optional<Format> held =
        looksLikeElf(head.data(), head.size()) ? Format::Elf : guess.format;
    const std::optional<Format> byName = formatByExtension(path);
    if (held && byName && *held != *byName) {
        const FormatInfo& said = formatInfo(*byName);
        complain(source.name(), 0,
                 std::string("warning: holds ") + formatInfo(*held).title +
                     ", though its name says " + said.title + " (--from " + said.name +
                     " reads it as that)");
    }
    return held ? *held : byName.value_or(Format::Binary);
}

} // namespace pelrec::cli
