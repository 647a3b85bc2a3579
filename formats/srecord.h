// SPDX-License-Identifier: MIT
// Motorola S-records: the writer used by h2m, the reader used by m2h.
#ifndef PELREC_SRECORD_H
#define PELREC_SRECORD_H

#include "formats/diagnostics.h"
#include "formats/hextext.h"
#include "formats/linereader.h"
#include "formats/recordreader.h"
#include "formats/recordtext.h"
#include "platform/files.h"

#include <cstdint>

namespace pelrec {

// Writes one record at a time: begin() the type, count and 24-bit address,
// pairs() the data, end() the one's-complement checksum and the line end.
class SRecordWriter {
  public:
    // The most data bytes one S2 record holds: its count (data + 4) is one pair.
    static constexpr int kMaxS2Data = 0xFF - 4;

    explicit SRecordWriter(OutFile& out) : record_(out) {}

    void beginS2(int count, std::uint32_t address) { begin('2', count, address); }
    // Adds the n data pairs at text, as read from another record.
    void pairs(const char* text, int n) { record_.pairs(text, static_cast<std::size_t>(n)); }
    void end() { record_.end(~record_.sum()); }

    void terminatorS8();

    // A data record of type 1, 2 or 3 (S1, S2, S3) for n data bytes at address,
    // which takes 2, 3 or 4 bytes; bytes() adds the data.
    void beginData(int type, int n, std::uint32_t address) {
        const char code[] = {'S', static_cast<char>('0' + type)};
        record_.start({code, sizeof code},
                      RecordText::Field{static_cast<unsigned>(n + type + 2), 1},
                      RecordText::Field{address, type + 1});
    }
    void bytes(const unsigned char* data, int n) {
        record_.bytes(data, static_cast<std::size_t>(n));
    }
    // The terminator that ends data records of the given type, S9, S8 or S7,
    // carrying the start address.
    void terminatorFor(int dataType, std::uint32_t start) {
        const char code[] = {'S', static_cast<char>('0' + 10 - dataType)};
        record_.start({code, sizeof code},
                      RecordText::Field{static_cast<unsigned>(dataType + 2), 1},
                      RecordText::Field{start, dataType + 1});
        end();
    }

  private:
    void begin(char type, int count, std::uint32_t address);

    RecordText record_;
};

struct SRecord {
    char code; // the type character as written
    int type;  // code read as one hex digit: '0' 0 ... '9' 9, letters 9 and up
    int count; // 0 when the line holds none
    // The address field: where a data record's bytes belong, with the reader's
    // offset taken off (wide enough that an address below it does not wrap
    // back into range); as written for the other types: a terminator's start
    // address (S7 S8 S9), a count record's count (S5 S6). Valid when addressed.
    std::uint64_t address;
    // Whether the line holds the count and the whole address, and the count
    // leaves room for them and the checksum. Data records always are.
    bool addressed;
    // The first pair after the address, in the line reader's buffer: valid
    // until the reader's next next().
    const char* data;
    int pairs;        // data pairs the line holds, at most count - address bytes - 1
    std::size_t line; // the input line it was read from

    // S0 to S9, the types the format has; a letter is read as m2h always read
    // it (as a type of 9 or more) but is none of them.
    bool known() const { return code >= '0' && code <= '9'; }
    bool isData() const { return type >= 1 && type <= 3; }
    bool isTerminator() const { return type >= 7 && type <= 9; }
    int dataByte(int i) const { return hexbyte(data[2 * i], data[2 * i + 1]); }

    // The address bytes of each type: S0 S1 S5 S9 2, S2 S6 S8 3, S3 S7 4; S4 and
    // the letters, which no layout names, none.
    static constexpr int addressBytes(int type) {
        constexpr signed char kBytes[] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};
        return type >= 0 && type <= 9 ? kBytes[type] : 0;
    }
};

// Makes records of the pieces of an S-record file. Lines that are not records,
// and data records too short for their count and address or whose count leaves
// no room for the checksum, are passed over; every other 'S' line is a record,
// however little of it the line holds.
class SRecordDecoder {
  public:
    using Record = SRecord;

    // Takes offset off every data record's address.
    explicit SRecordDecoder(std::uint32_t offset = 0) : offset_(offset) {}

    // Makes a record of the piece, or returns false; tells the sink, if any, of
    // the line's damage.
    bool decode(const LinePiece& piece, SRecord& record, Diagnostics* sink) const;

  private:
    std::uint32_t offset_;
};

using SRecordReader = RecordReader<SRecordDecoder>;

} // namespace pelrec

#endif
