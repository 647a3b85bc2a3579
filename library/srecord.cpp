// SPDX-License-Identifier: MIT
#include "srecord.h"

#include <algorithm>

namespace pelrec {
namespace {
using Field = RecordText::Field;
}

void SRecordWriter::begin(char type, int count, std::uint32_t address) {
    const char code[] = {'S', type};
    // The count is a one-byte field and the address a three-byte field after "S" and the type
    // digit.
    record_.start({code, sizeof code}, Field{static_cast<unsigned>(count), 1}, Field{address, 3});
}

void SRecordWriter::terminatorS8() {
    // Count 4 is the three address bytes plus the checksum byte, with no data.
    begin('8', 4, 0);
    end();
}

bool SRecordReader::decode(const Piece& piece, SRecord& record) {
    const char* p = piece.text;
    if (p[0] != 'S' || !piece.has(1) || !passesScreening(p[1])) return false;
    // The type is the value of the single digit after 'S'.
    record.type = hexbyte('0', p[1]);
    record.line = piece.line;
    if (!record.isData()) return true; // headers and terminators need no other field

    // Data records carry type + 1 address bytes: S1 has 2, S3 has 4.
    const int addressBytes = record.type + 1;
    // Data follow 'S', the type, two count digits and two digits per address byte: for S2, 4 + 2 *
    // 3 = 10.
    const std::size_t dataPosition = 4 + 2 * static_cast<std::size_t>(addressBytes);
    if (!piece.has(dataPosition - 1)) return false;
    record.count = hexbyte(p[2], p[3]);
    // The count covers address, data and checksum; for S1 with count 0x13, 19 - 2 - 1 = 16 data
    // bytes. A count too small for its address rejects the record.
    const int dataBytes = record.count - addressBytes - 1;
    if (dataBytes < 0) return false;

    std::uint32_t address = 0; // a damaged digit pair carries past 32 bits and is lost
    for (int i = 0; i < addressBytes; ++i)
        address = address * 256 + static_cast<std::uint32_t>(hexbyte(p[4 + 2 * i], p[5 + 2 * i]));
    record.address = address;
    record.data = p + dataPosition;
    // pairs is clipped to the digit pairs actually on the line, so a cut-off line yields fewer
    // bytes than its count claims.
    record.pairs = std::min(dataBytes, static_cast<int>((piece.lineLength - dataPosition) / 2));
    return true;
}

bool SRecordReader::next(SRecord& record) {
    Piece piece;
    static constexpr LineLayout kLayout{'S', 2, 1, 0, false};
    while (lines_.next(piece)) {
        // Lines are inspected only at their start and only when a sink exists.
        if (damage_ != nullptr && piece.startsLine) inspectLine(piece, kLayout, *damage_);
        if (!decode(piece, record)) continue;
        // Only data addresses are shifted; the subtraction is unsigned and wraps below the offset.
        if (record.isData()) record.address -= offset_;
        return true;
    }
    return false;
}

} // namespace pelrec
