// SPDX-License-Identifier: MIT
#include "image/titxt.h"

#include "formats/hextext.h"
#include "image/wordtokens.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace pelrec {
namespace {

constexpr int kBytesPerLine = 16;

bool isEnd(std::string_view word) {
    return word == "q" || word == "Q";
}

// The bytes of one line at consecutive addresses, put as one piece.
class Run {
  public:
    explicit Run(ImageBuilder& builder) : builder_(builder) {}

    // Flushes first when the byte does not follow the held ones or comes from another line, so
    // each put carries the one line its bytes came from; a Result that tests true is a failure and
    // is passed up.
    Result add(std::uint64_t address, unsigned char byte, std::size_t line) {
        if (!bytes_.empty() && (address != first_ + bytes_.size() || line != line_)) {
            if (const Result r = flush()) return r;
        }
        if (bytes_.empty()) {
            first_ = address;
            line_ = line;
        }
        bytes_.push_back(byte);
        return kOk;
    }
    // Empties the run even when put fails; it is called once more at the end, when the run may
    // hold nothing.
    Result flush() {
        const Result r = builder_.put(first_, bytes_.data(), bytes_.size(), line_);
        bytes_.clear();
        return r;
    }

  private:
    ImageBuilder& builder_;
    std::vector<unsigned char> bytes_;
    std::uint64_t first_ = 0;
    std::size_t line_ = 0;
};

// Four digits in the 16-bit space, at least six above it: whole bytes, as
// srec_cat writes them and as readers that take the digits two by two need.
int addressDigits(std::uint32_t address) {
    // 0xFFFF takes four digits, 0x10000 takes six.
    return address <= 0xFFFF ? 4 : 6;
}

void warn(const BuildOptions& options, std::size_t line, Kind kind, std::string what) {
    if (options.diagnostics)
        options.diagnostics->report({line, Severity::Warning, kind, std::move(what)});
}

} // namespace

bool looksLikeTiTxt(std::string_view head) {
    std::size_t at = 0;
    bool first = true;
    while (at < head.size()) {
        while (at < head.size() && std::isspace(static_cast<unsigned char>(head[at]))) ++at;
        const std::size_t start = at;
        while (at < head.size() && !std::isspace(static_cast<unsigned char>(head[at]))) ++at;
        if (start == at) break;
        const std::string_view word = head.substr(start, at - start);
        // The last word may be cut short by the end of the head.
        const bool last = at == head.size();
        // A last @ word with at least one character after the @ passes even if those are not hex,
        // since its digits may be cut off.
        if (word[0] == '@') {
            if (!hexNumber(word.substr(1), 8) && !(last && word.size() > 1)) return false;
        } else if (first) {
            return false;
        } else if (isEnd(word)) {
            return true;
        } else if (!(word.size() == 2 || (last && word.size() < 2)) || !hexNumber(word, 2)) {
            return false;
        }
        first = false;
    }
    // An empty or all-whitespace head leaves first set and is rejected; "@1000 3F" alone passes.
    return !first;
}

Result buildFromTiTxt(Image& image, InFile& in, const BuildOptions& options) {
    ImageBuilder builder(image, options);
    WordReader words(in, false);
    Run run(builder);
    std::optional<std::uint64_t> address;
    std::size_t endLine = 0;
    bool endTold = false;
    Word word;
    while (words.next(word)) {
        // Once q has been seen every later word is skipped, with one warning for the first of
        // them.
        if (endLine != 0) {
            if (!endTold)
                warn(options, word.line, Kind::AfterEnd, "text after the q that ends TI-TXT");
            endTold = true;
            continue;
        }
        // A cut-off q is not taken as the end; it falls through to the byte check and warns there.
        if (isEnd(word.text) && !word.cut) {
            endLine = word.line;
            continue;
        }
        if (!word.text.empty() && word.text[0] == '@') {
            const std::optional<std::uint64_t> at =
                word.cut ? std::nullopt : hexNumber(word.text.substr(1), 8);
            if (!at)
                warn(options, word.line, Kind::NotARecord,
                     "\"" + std::string(word.text) + "\" is not an @ADDR");
            // A bad @ADDR clears the address, so the bytes after it warn as data before any @ADDR
            // until a good one comes.
            address = at;
            continue;
        }
        // Checked before the address, so a malformed word is reported as such even where no @ADDR
        // is set.
        const std::optional<std::uint64_t> byte =
            word.cut || word.text.size() != 2 ? std::nullopt : hexNumber(word.text, 2);
        if (!byte) {
            warn(options, word.line, Kind::NotARecord,
                 "\"" + std::string(word.text) + (word.cut ? "...\"" : "\"") +
                     " is neither a hex byte, an @ADDR nor q");
            continue;
        }
        if (!address) {
            warn(options, word.line, Kind::NotARecord, "data before any @ADDR");
            continue;
        }
        if (const Result r = run.add(*address, static_cast<unsigned char>(*byte), word.line))
            return r;
        // Each byte takes the next address: "@1000 AA BB" puts AA at 0x1000 and BB at 0x1001.
        ++*address;
    }
    if (const Result r = run.flush()) return r;
    if (endLine == 0 && !words.failed())
        warn(options, 0, Kind::ShortRecord, "TI-TXT without the q that ends it");
    return builder.finish();
}

void writeTiTxt(const Image& image, OutFile& out) {
    for (const Range& range : image.ranges()) {
        char* p = out.reserve(16);
        *p++ = '@';
        p = formatHex(p, range.first, addressDigits(range.first));
        out.commit(out.lineEnd(p));
        for (std::size_t at = 0; at < range.size(); at += kBytesPerLine) {
            // A 20-byte range gives a line of 16 bytes and one of 4.
            const std::size_t n = std::min<std::size_t>(kBytesPerLine, range.size() - at);
            // Two digits and a space for each of 16 bytes, plus room for the line end.
            p = out.reserve(3 * kBytesPerLine + 2);
            for (std::size_t i = 0; i < n; ++i) {
                if (i != 0) *p++ = ' ';
                p = formatHex2(p, range.data[at + i]);
            }
            out.commit(out.lineEnd(p));
        }
    }
    // The q line closes the file even when the image has no ranges.
    char* p = out.reserve(4);
    *p++ = 'q';
    out.commit(out.lineEnd(p));
}

} // namespace pelrec
