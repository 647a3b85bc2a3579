// SPDX-License-Identifier: MIT
#include "formats/srecord.h"

#include "formats/damage.h"

#include <algorithm>

namespace pelrec {
namespace {

using Field = RecordText::Field;

// Tells of the first fault of a line past its start code and type character,
// in the order the line is read: the count's characters, a type that is not a
// digit, a line that ends within the address or a count with no room for it,
// and then the record's length and checksum.
void checkLine(const LinePiece& piece, const SRecord& record, const LineDamage& damage) {
    const char* p = piece.text;
    for (std::size_t i = 2; i <= 3; ++i) {
        if (!piece.has(i)) {
            damage.shortRecord();
            return;
        }
        if (!passesScreening(p[i])) {
            damage.notARecord();
            return;
        }
    }
    if (!record.known()) {
        damage.notARecord();
        return;
    }
    if (!record.addressed) {
        damage.shortRecord();
        return;
    }
    damage.checkRecord(2, static_cast<std::size_t>(record.count), false);
}

} // namespace

void SRecordWriter::begin(char type, int count, std::uint32_t address) {
    const char code[] = {'S', type};
    record_.start({code, sizeof code}, Field{static_cast<unsigned>(count), 1}, Field{address, 3});
}

void SRecordWriter::terminatorS8() {
    begin('8', 4, 0);
    end();
}

bool SRecordDecoder::decode(const LinePiece& piece, SRecord& record, Diagnostics* sink) const {
    const LineDamage damage(piece, sink);
    const char* p = piece.text;
    if (p[0] != 'S') return damage.notARecord();
    if (!piece.has(1)) return damage.shortRecord();
    if (!passesScreening(p[1])) return damage.notARecord(); // the only character screened
    record.code = p[1];
    record.type = hexbyte('0', p[1]);
    record.line = piece.line;

    const int addressBytes = SRecord::addressBytes(record.type);
    const std::size_t dataPosition = 4 + 2 * static_cast<std::size_t>(addressBytes);
    record.count = piece.has(3) ? hexbyte(p[2], p[3]) : 0;
    const int dataBytes = record.count - addressBytes - 1;
    record.addressed = piece.has(dataPosition - 1) && dataBytes >= 0;
    if (damage.checked()) checkLine(piece, record, damage);
    if (!record.addressed) {
        record.pairs = 0;
        return !record.isData(); // headers and terminators need no other field
    }

    std::uint32_t address = 0; // a damaged digit pair carries past 32 bits and is lost
    for (int i = 0; i < addressBytes; ++i)
        address = address * 256 + static_cast<std::uint32_t>(hexbyte(p[4 + 2 * i], p[5 + 2 * i]));
    record.address = record.isData() ? std::uint64_t{address} - offset_ : address;
    record.data = p + dataPosition;
    record.pairs = std::min(dataBytes, static_cast<int>((piece.lineLength - dataPosition) / 2));
    return true;
}

} // namespace pelrec
