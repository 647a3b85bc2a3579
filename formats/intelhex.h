// SPDX-License-Identifier: MIT
// Intel HEX records: the writer used by b2h and m2h, the reader used by h2b and h2m.
#ifndef PELREC_INTELHEX_H
#define PELREC_INTELHEX_H

#include "formats/diagnostics.h"
#include "formats/hextext.h"
#include "formats/linereader.h"
#include "formats/recordreader.h"
#include "formats/recordtext.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdint>

namespace pelrec {

enum IntelType : int {
    kIntelData = 0,
    kIntelEndOfFile = 1,
    kIntelSegment = 2,      // extended segment address
    kIntelSegmentStart = 3, // start segment address: CS and IP
    kIntelLinear = 4,       // extended linear address
    kIntelLinearStart = 5,  // start linear address
};

// A data record's 16-bit address reaches this far; address records move it on.
constexpr std::uint32_t kIntelSegmentBytes = 0x10000;

// Writes one record at a time: begin() the header, bytes() or pairs() the data,
// end() the checksum and the line end. The checksum is summed as the record is
// written.
class IntelWriter {
  public:
    explicit IntelWriter(OutFile& out) : record_(out) {}

    void begin(int count, unsigned address, int type);
    // Adds n data bytes to the record begun.
    void bytes(const unsigned char* data, int n) {
        record_.bytes(data, static_cast<std::size_t>(n));
    }
    // Adds the n data pairs at text, as read from another record.
    void pairs(const char* text, int n) { record_.pairs(text, static_cast<std::size_t>(n)); }
    void end() { record_.end(0u - record_.sum()); }

    // Extended segment address record; the value is written as four or more digits.
    void segment(unsigned value);
    void endOfFile();

    // Extended linear address record: the upper 16 bits of the addresses after it.
    void linear(std::uint32_t upper) { addressRecord(kIntelLinear, RecordText::Field{upper, 2}); }
    // Start address records: segment and offset (type 03), or 32 bits (type 05).
    void startSegment(std::uint32_t segment, std::uint32_t offset) {
        begin(4, 0, kIntelSegmentStart);
        record_.field(RecordText::Field{segment, 2});
        record_.field(RecordText::Field{offset, 2});
        end();
    }
    void startLinear(std::uint32_t address) {
        addressRecord(kIntelLinearStart, RecordText::Field{address, 4});
    }

  private:
    void addressRecord(int type, RecordText::Field value) {
        begin(value.bytes, 0, type);
        record_.field(value);
        end();
    }

    RecordText record_;
};

struct IntelRecord {
    int count;
    int address;
    int type;
    // Base in force before this record, plus its address: where its first data
    // byte belongs, and what the address tests look at. Wide enough for any base
    // a damaged record sets, so that no far address wraps back into range.
    std::uint64_t start;
    // The first data pair, in the line reader's buffer: valid until the reader's
    // next next().
    const char* data;
    int pairs;        // data pairs the line holds, at most count
    std::size_t line; // the input line it was read from
    // Its base was set by a type 02 record. A loader of segments adds the
    // offset to the segment's base modulo 64 KiB, as the 8086's 16-bit offset
    // registers do: bytes past offset 0xFFFF wrap to the segment's start.
    // Linear bases (type 04, or none) add without a wrap.
    bool segmented;

    // The data bytes that lie from start on, before a segment's offset wraps:
    // all of them unless a segmented record runs past its segment's end. The
    // rest lie from segmentStart() on. (The library's own conversions place
    // every byte from start on, as they always did.)
    int bytesBeforeWrap() const {
        return segmented ? std::min(pairs, static_cast<int>(kIntelSegmentBytes) - address) : pairs;
    }
    std::uint64_t segmentStart() const { return start - static_cast<std::uint64_t>(address); }

    int dataByte(int i) const { return hexbyte(data[2 * i], data[2 * i + 1]); }
    // The first n data bytes as one value, high byte first: the base of a
    // segment or linear address record (n 2), the start address of a type 03
    // (CS then IP) or 05 record (n 4). The line must hold the n pairs.
    std::uint64_t value(int n) const {
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) v = v * 256 + static_cast<std::uint64_t>(dataByte(i));
        return v;
    }
};

// Makes records of the pieces of an Intel HEX file, and keeps the base that an
// extended segment (type 02) or linear (type 04) address record sets, whichever
// came last. Lines that are not records, and records too short for their
// address and type (or an address record for its value), are passed over.
class IntelDecoder {
  public:
    using Record = IntelRecord;

    // Takes offset off every start; records that place no data are not held to
    // it, as the address records that lead up to it lie below it.
    explicit IntelDecoder(std::uint64_t offset = 0) : offset_(offset) {}

    // Makes a record of the piece, or returns false; tells the sink, if any, of
    // the line's damage.
    bool decode(const LinePiece& piece, IntelRecord& record, Diagnostics* sink);

  private:
    std::uint64_t base_ = 0;
    bool segmented_ = false; // base_ was set by a type 02 record
    std::uint64_t offset_;
};

using IntelReader = RecordReader<IntelDecoder>;

} // namespace pelrec

#endif
