// SPDX-License-Identifier: MIT
#include "cli/inputformat.h"

#include "cli/messages.h"
#include "formats/guess.h"
#include "image/elfimage.h"
#include "image/titxt.h"
#include "image/vmem.h"

#include <algorithm>

namespace pelrec::cli {
namespace {

// Whether a word of the text is TI-TXT's "q".
bool endsAsTiTxt(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = text.find_first_not_of(" \t\r\n\f\v", at);
        if (start == std::string_view::npos) break;
        at = std::min(text.find_first_of(" \t\r\n\f\v", start), text.size());
        const std::string_view word = text.substr(start, at - start);
        if (word == "q" || word == "Q") return true;
    }
    return false;
}

// The memory texts, which no record reader takes: a Verilog memory as objcopy
// writes it starts with an @ADDR of eight digits, which TI-TXT may too; its q
// tells the two apart.
std::optional<Format> memoryTextOf(std::string_view head) {
    const bool tiTxt = looksLikeTiTxt(head);
    if (tiTxt && endsAsTiTxt(head)) return Format::TiTxt;
    if (looksLikeVmem(head)) return Format::Vmem;
    if (tiTxt) return Format::TiTxt;
    return std::nullopt;
}

} // namespace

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
    std::optional<Format> held =
        looksLikeElf(head.data(), head.size()) ? Format::Elf : guess.format;
    if (!held) held = memoryTextOf(head);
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
