// SPDX-License-Identifier: MIT
#include "formats/guess.h"

#include "formats/intelhex.h"
#include "formats/srecord.h"

#include <algorithm>

namespace pelrec {
namespace {

// How a reader takes one line.
enum class Taken { Not, ButForItsChecksum, Whole };

// Hears whether the reader found fault with the line, and which.
class Verdict : public Diagnostics {
  public:
    void report(const Diagnostic& diagnostic) override {
        faulty_ = true;
        checksumOnly_ = diagnostic.kind == Kind::Checksum;
    }
    Taken of(bool decoded) const {
        if (!decoded || (faulty_ && !checksumOnly_)) return Taken::Not;
        return faulty_ ? Taken::ButForItsChecksum : Taken::Whole;
    }

  private:
    bool faulty_ = false;
    bool checksumOnly_ = false;
};

// Each line on its own, by a fresh decoder: what a base record before it set
// does not matter here.
template <class Decoder> Taken takenBy(const LinePiece& piece) {
    Decoder decoder;
    typename Decoder::Record record{};
    Verdict verdict;
    const bool decoded = decoder.decode(piece, record, &verdict);
    return verdict.of(decoded);
}

} // namespace

TextGuess textFormatOf(std::string_view head, bool whole) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (head.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        head.remove_prefix(kByteOrderMark.size());
    std::optional<Format> butForItsChecksum;
    for (std::size_t line = 1; !head.empty(); ++line) {
        const std::size_t lf = head.find('\n');
        if (lf == std::string_view::npos && !whole) break; // cut off where the head ends
        std::string_view text = head.substr(0, lf);
        head.remove_prefix(lf == std::string_view::npos ? head.size() : lf + 1);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        if (text.empty()) continue;
        const LinePiece piece{text.data(), text.size(),
                              std::min(text.size(), LineReader::kLookAhead), line, true};
        const std::pair<Format, Taken> takes[] = {
            {Format::Intel, takenBy<IntelDecoder>(piece)},
            {Format::Motorola, takenBy<SRecordDecoder>(piece)}};
        for (const auto& [format, taken] : takes) {
            if (taken == Taken::Whole) return {format, true};
            if (taken == Taken::ButForItsChecksum && !butForItsChecksum) butForItsChecksum = format;
        }
    }
    return {butForItsChecksum, false};
}

} // namespace pelrec
