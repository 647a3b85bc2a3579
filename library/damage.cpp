// SPDX-License-Identifier: MIT
#include "damage.h"

#include "hextext.h"

#include <cstdio>

namespace pelrec {
namespace {

// Only spaces, tabs and CRs count as blank. A line of length 0 is blank as well.
bool blank(const Piece& piece) {
    for (std::size_t i = 0; i < piece.lineLength; ++i)
        if (piece.text[i] != ' ' && piece.text[i] != '\t' && piece.text[i] != '\r') return false;
    return true;
}

// The caller must have made sure, through piece.has, that both characters lie within the line.
int pairAt(const Piece& piece, std::size_t position) {
    return hexbyte(piece.text[position], piece.text[position + 1]);
}

} // namespace

std::string describe(const Damage& damage) {
    switch (damage.fault) {
    case Fault::NotARecord:
        return "not a record";
    case Fault::ShortRecord:
        return "short record";
    case Fault::Checksum:
        // Only Checksum leaves the switch; the other faults need no figures.
        break;
    }
    char text[48];
    std::snprintf(text, sizeof text, "checksum 0x%02X, should be 0x%02X", damage.found,
                  damage.expected);
    return text;
}

void inspectLine(const Piece& piece, const LineLayout& layout, DamageSink& sink) {
    if (blank(piece)) return;
    const auto fault = [&](Fault f) { sink.damaged({piece.line, f}); };
    const char* p = piece.text;
    if (p[0] != layout.start) return fault(Fault::NotARecord);
    // Every character up to and including the count pair must be present and pass screening before
    // the count is trusted.
    for (std::size_t i = 1; i <= layout.countAt + 1; ++i) {
        if (!piece.has(i)) return fault(Fault::ShortRecord);
        if (!passesScreening(p[i])) return fault(Fault::NotARecord);
    }
    if (layout.digitTypeAt != 0 && (p[layout.digitTypeAt] < '0' || p[layout.digitTypeAt] > '9'))
        return fault(Fault::NotARecord);

    // For example, with countAt 1, a count of 0x10 and 4 extra pairs, 20 pairs are summed and the
    // checksum sits at 1 + 40 = 41.
    const int pairs = pairAt(piece, layout.countAt) + layout.extraPairs;
    const std::size_t checksumAt = layout.countAt + 2 * static_cast<std::size_t>(pairs);
    if (!piece.has(checksumAt + 1)) return fault(Fault::ShortRecord);
    int sum = 0;
    // The count pair itself is part of the sum, and only the low eight bits of the sum matter.
    for (int i = 0; i < pairs; ++i)
        sum += pairAt(piece, layout.countAt + 2 * static_cast<std::size_t>(i));
    // For a sum of 0x1DB, the two's complement gives 0x25 and the ones' complement gives 0x24.
    const int expected = (layout.twosComplement ? -sum : ~sum) & 0xFF;
    const int found = pairAt(piece, checksumAt);
    if (found != expected) sink.damaged({piece.line, Fault::Checksum, found, expected});
}

} // namespace pelrec
