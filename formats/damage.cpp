// SPDX-License-Identifier: MIT
#include "formats/damage.h"

#include "formats/hextext.h"

#include <cstdio>
#include <utility>

namespace pelrec {
namespace {

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

bool blank(const LinePiece& piece) {
    for (std::size_t i = 0; i < piece.lineLength; ++i)
        if (!blank(piece.text[i])) return false;
    return true;
}

// Whether only blanks, or Ctrl-Z padding, follow position from in the line.
bool nothingFrom(const LinePiece& piece, std::size_t from) {
    for (std::size_t i = from; i < piece.lineLength; ++i)
        if (!blank(piece.text[i]) && piece.text[i] != kCtrlZ) return false;
    return true;
}

} // namespace

void LineDamage::tell(Kind kind, std::string what) const {
    sink_->report({piece_.line, Severity::Warning, kind, std::move(what)});
}

bool LineDamage::notARecord() const {
    if (checked() && !blank(piece_)) tell(Kind::NotARecord, "not a record");
    return false;
}

bool LineDamage::shortRecord() const {
    if (checked()) tell(Kind::ShortRecord, "short record");
    return false;
}

void LineDamage::checkSum(std::size_t from, std::size_t pairs, bool twosComplement) const {
    const char* p = piece_.text;
    const std::size_t checksumAt = from + 2 * pairs;
    if (!piece_.has(checksumAt + 1)) {
        shortRecord();
        return;
    }
    // Eight pairs at a time where they are plain digits, as the readers decode them.
    std::size_t at = from;
    HexSums sums{};
    for (; at + 2 * PairOctet::kPairs <= checksumAt; at += 2 * PairOctet::kPairs) {
        const PairOctet octet(p + at);
        if (!octet.plain()) break;
        sums += octet.sums();
    }
    int sum = static_cast<int>(total(sums));
    for (; at < checksumAt; at += 2) sum += hexbyte(p[at], p[at + 1]);
    const int expected = (twosComplement ? -sum : ~sum) & 0xFF;
    const int found = hexbyte(p[checksumAt], p[checksumAt + 1]);
    if (found != expected) {
        char what[48];
        std::snprintf(what, sizeof what, "checksum 0x%02X, should be 0x%02X", found, expected);
        tell(Kind::Checksum, what);
        return;
    }
    // The checksum ends the record: digits after it may be data that a reader
    // which counted differently would take, so they are no blank to pass over.
    // A CR that ends no line is told by the line reader: what follows it is
    // the next record, read as part of this line.
    if (!piece_.bareCr && !nothingFrom(piece_, checksumAt + 2))
        tell(Kind::AfterSum, "text after the checksum");
}

} // namespace pelrec
