// SPDX-License-Identifier: MIT
#include "image/vmem.h"

#include "formats/hextext.h"
#include "image/wordtokens.h"

#include <cctype>
#include <vector>

namespace pelrec {
namespace {

constexpr int kBytesPerLine = 16;

void warn(const BuildOptions& options, std::size_t line, std::string what) {
    if (options.diagnostics)
        options.diagnostics->report({line, Severity::Warning, Kind::NotARecord, std::move(what)});
}

} // namespace

bool looksLikeVmem(std::string_view head) {
    std::size_t at = 0;
    for (;;) {
        while (at < head.size() && std::isspace(static_cast<unsigned char>(head[at]))) ++at;
        if (head.substr(at, 2) == "//") {
            at = head.find('\n', at);
            if (at == std::string_view::npos) return false;
        } else if (head.substr(at, 2) == "/*") {
            at = head.find("*/", at + 2);
            if (at == std::string_view::npos) return false;
            at += 2;
        } else {
            break;
        }
    }
    // The first word must be @ followed by exactly eight hex digits: "@0000001F" passes, while
    // "@1F" and a ninth hex digit do not.
    if (at >= head.size() || head[at] != '@') return false;
    std::size_t digits = 0;
    while (at + 1 + digits < head.size() &&
           std::isxdigit(static_cast<unsigned char>(head[at + 1 + digits])))
        ++digits;
    return digits == 8;
}

Result buildFromVmem(Image& image, InFile& in, const BuildOptions& options, WordShape shape) {
    ImageBuilder builder(image, options);
    WordReader words(in, true);
    const auto width = static_cast<std::size_t>(shape.width);
    std::uint64_t address = 0; // in words
    bool addressed = false;
    std::vector<unsigned char> run; // one line's words, as bytes
    std::uint64_t runFirst = 0;
    std::size_t runLine = 0;
    const auto flush = [&]() -> Result {
        const Result r = builder.put(runFirst, run.data(), run.size(), runLine);
        run.clear();
        return r;
    };
    Word word;
    while (words.next(word)) {
        if (!word.text.empty() && word.text[0] == '@') {
            const std::optional<std::uint64_t> at =
                word.cut ? std::nullopt : hexNumber(word.text.substr(1), 16);
            if (!at) warn(options, word.line, "\"" + std::string(word.text) + "\" is not an @ADDR");
            // A bad @ADDR leaves the reader unaddressed, so data words warn until the next good
            // one.
            addressed = at.has_value();
            address = at.value_or(0);
            continue;
        }
        // Underscores group digits and are dropped: "dead_beef" reads as deadbeef.
        std::string digits;
        for (const char c : word.text)
            if (c != '_') digits += c;
        const std::optional<std::uint64_t> value =
            word.cut ? std::nullopt : hexNumber(digits, 2 * width);
        if (!value) {
            warn(options, word.line,
                 "\"" + std::string(word.text) + (word.cut ? "...\"" : "\"") +
                     " is not a hex word of " + std::to_string(width) +
                     (width == 1 ? " byte" : " bytes"));
            continue;
        }
        if (!addressed) {
            warn(options, word.line, "data before any @ADDR");
            continue;
        }
        // The highest word address whose bytes still fit in 64 bits: for width 4, address × 4 + 3
        // stays below 2 to the 64th.
        if (address > (~std::uint64_t{0} / width) - 1) {
            warn(options, word.line, "@ADDR past any memory");
            // Words stay dropped until a new @ADDR.
            addressed = false;
            continue;
        }
        const std::uint64_t byteAddress = address * width;
        // Words of one line at consecutive byte addresses go to the builder as one put that
        // carries that line.
        if (!run.empty() && (byteAddress != runFirst + run.size() || word.line != runLine))
            if (const Result r = flush()) return r;
        if (run.empty()) {
            runFirst = byteAddress;
            runLine = word.line;
        }
        for (std::size_t i = 0; i < width; ++i) {
            // Big puts the most significant byte first: 0x1234 of width 2 gives 12 34, while
            // Little gives 34 12.
            const std::size_t shift = shape.order == WordOrder::Big ? 8 * (width - 1 - i) : 8 * i;
            run.push_back(static_cast<unsigned char>((*value >> shift) & 0xFF));
        }
        // The address counts words, so each word moves it by one and its bytes by width.
        ++address;
    }
    if (const Result r = flush()) return r;
    return builder.finish();
}

WordFill writeVmem(const Image& image, OutFile& out, WordShape shape, unsigned char fill) {
    WordCursor cursor(image, shape, fill);
    // Sixteen bytes a line: four words of width 4, and one word a line for words wider than 16
    // bytes.
    const int perLine = std::max(1, kBytesPerLine / shape.width);
    for (const WordRun& run : wordRuns(image, shape.width)) {
        char* p = out.reserve(24);
        *p++ = '@';
        // The @ line gives the run's first word address in eight hex digits, the form
        // looksLikeVmem expects.
        p = formatHex(p, static_cast<unsigned>(run.first), 8);
        out.commit(out.lineEnd(p));
        for (std::uint64_t w = run.first; w <= run.last;) {
            // Up to 16 hex digits and a space for each word, plus the line end.
            p = out.reserve(static_cast<std::size_t>(perLine) * (2 * 8 + 1) + 2);
            for (int i = 0; i < perLine && w <= run.last; ++i, ++w) {
                if (i != 0) *p++ = ' ';
                p = formatWord(p, cursor.word(w), shape.width);
            }
            out.commit(out.lineEnd(p));
        }
    }
    // The cursor's partial() and firstPartial() results, gathered while it produced the words with
    // fill, go back to the caller.
    return {cursor.partial(), cursor.firstPartial()};
}

} // namespace pelrec
