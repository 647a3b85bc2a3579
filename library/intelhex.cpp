// SPDX-License-Identifier: MIT
#include "intelhex.h"

#include <algorithm>

namespace pelrec {

namespace {
using Field = RecordText::Field;
}

// The count and type take one byte each and the address two, so a record begins with two, four and
// two digits after its colon, all summed into the checksum.
void IntelWriter::begin(int count, unsigned address, int type) {
    record_.start(":", Field{static_cast<unsigned>(count), 1}, Field{address, 2},
                  Field{static_cast<unsigned>(type), 1});
}

void IntelWriter::segment(unsigned value) {
    begin(2, 0, kIntelSegment);
    record_.field(Field{value, 2}); // a value above 0xFFFF shows all its digits
    end();
}

void IntelWriter::endOfFile() {
    begin(0, 0, kIntelEndOfFile);
    end();
}

bool IntelReader::decode(const Piece& piece, IntelRecord& record) const {
    const char* p = piece.text;
    // A piece is dropped before any pair is read unless it starts with a colon followed by two
    // ASCII letters or digits.
    if (p[0] != ':' || !piece.has(2) || !passesScreening(p[1]) || !passesScreening(p[2]))
        return false;
    if (!piece.has(8)) return false;
    record.count = hexbyte(p[1], p[2]);
    record.address = 256 * hexbyte(p[3], p[4]) + hexbyte(p[5], p[6]);
    record.type = hexbyte(p[7], p[8]);
    const bool setsBase = record.type == kIntelSegment || record.type == kIntelLinear;
    // A segment or linear record must also carry the four digits of its value.
    if (setsBase && !piece.has(12)) return false;
    const std::uint64_t start = base_ + static_cast<std::uint64_t>(record.address);
    // A non-data record that would start below the offset starts at 0; a data record below it
    // wraps to a huge start, which the converters' address tests refuse.
    record.start = (record.type != kIntelData && start < offset_) ? 0 : start - offset_;
    record.line = piece.line;
    record.data = p + 9;
    // Pairs are limited to what the line holds: a count of 16 on a line of 25 characters gives (25
    // - 9) / 2 = 8 pairs.
    record.pairs = std::min(record.count, static_cast<int>((piece.lineLength - 9) / 2));
    return true;
}

bool IntelReader::next(IntelRecord& record) {
    Piece piece;
    static constexpr LineLayout kLayout{':', 1, 0, 4, true};
    while (lines_.next(piece)) {
        if (damage_ != nullptr && piece.startsLine) inspectLine(piece, kLayout, *damage_);
        if (!decode(piece, record)) continue;
        // The new base applies only to the records that follow, since decode computed this
        // record's start from the previous base.
        if (record.type == kIntelSegment) base_ = record.addressValue() * 16;
        if (record.type == kIntelLinear) base_ = record.addressValue() << 16;
        return true;
    }
    return false;
}

} // namespace pelrec
