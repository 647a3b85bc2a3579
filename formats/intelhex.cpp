// SPDX-License-Identifier: MIT
#include "formats/intelhex.h"

#include "formats/damage.h"

#include <algorithm>

namespace pelrec {

namespace {
using Field = RecordText::Field;
}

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

bool IntelDecoder::decode(const LinePiece& piece, IntelRecord& record, Diagnostics* sink) {
    const LineDamage damage(piece, sink);
    const char* p = piece.text;
    if (p[0] != ':') return damage.notARecord();
    // Only the two count characters are screened; the address and type decode unchecked.
    for (std::size_t i = 1; i <= 2; ++i) { // the count, the only characters screened
        if (!piece.has(i)) return damage.shortRecord();
        if (!passesScreening(p[i])) return damage.notARecord();
    }
    // Position 8 is the type's second digit, so a line shorter than nine characters makes no
    // record.
    if (!piece.has(8)) return damage.shortRecord();
    record.count = hexbyte(p[1], p[2]);
    record.address = 256 * hexbyte(p[3], p[4]) + hexbyte(p[5], p[6]);
    record.type = hexbyte(p[7], p[8]);
    const bool setsBase = record.type == kIntelSegment || record.type == kIntelLinear;
    // An address record must also hold its two-byte value in positions 9 to 12.
    if (setsBase && !piece.has(12)) return damage.shortRecord();
    damage.checkRecord(1, 4 + static_cast<std::size_t>(record.count), true);

    // Uses the base from before this record, so an address record's value moves only the records
    // after it. A non-data record that lies below the offset gets start 0.
    const std::uint64_t start = base_ + static_cast<std::uint64_t>(record.address);
    record.start = (record.type != kIntelData && start < offset_) ? 0 : start - offset_;
    record.line = piece.line;
    record.data = p + 9;
    // The check above keeps lineLength at 9 or more. A 15-character line with count 16 holds (15 -
    // 9) / 2 = 3 pairs.
    record.pairs = std::min(record.count, static_cast<int>((piece.lineLength - 9) / 2));
    record.segmented = segmented_;
    if (record.type == kIntelSegment || record.type == kIntelLinear) {
        segmented_ = record.type == kIntelSegment;
        // Value 0x1234 sets base 0x12340 for a type 02 record, or 0x12340000 for a type 04.
        base_ = segmented_ ? record.value(2) * 16 : record.value(2) << 16;
    }
    return true;
}

} // namespace pelrec
