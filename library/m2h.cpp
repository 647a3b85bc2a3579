// SPDX-License-Identifier: MIT
// Motorola S-records to Intel HEX, record for record: each S1/S2/S3 record becomes
// one data record at the low 16 bits of its address, under a segment record
// whenever its 64 KiB segment is not the one in force.
#include "library/convert.h"
#include "library/romsize.h"

namespace pelrec {
namespace {

constexpr std::uint32_t kSegmentBits = 0xF0000;

} // namespace

Result MotorolaToHex::start() {
    writer_.segment(0);
    return kOk;
}

Result MotorolaToHex::take(const SRecord& record) {
    if (record.type == 0) return kOk; // header
    if (!record.isData()) {
        writer_.endOfFile(); // every record of type 4 and above
        segmentBits_ = 0;
        return kOk;
    }
    return convertData(record) ? kOk : kAddressError;
}

// false when the record lies above 1 MiB; its segment record and header are
// written by then.
bool MotorolaToHex::convertData(const SRecord& record) {
    const auto bits =
        static_cast<std::uint32_t>(record.type == 1 ? 0 : record.address & kSegmentBits);
    // An S2/S3 record announces its segment when it leaves the previous
    // record's; any record also does when the segment last written is not its
    // own, so that no data lands under a stale segment.
    const bool leavesPrevious = record.type != 1 && bits != segmentBits_;
    if (leavesPrevious || bits != segmentWritten_) {
        writer_.segment(static_cast<unsigned>((record.address >> 16) & 0xFF) * 0x1000);
        segmentWritten_ = bits;
    }
    segmentBits_ = bits;
    writer_.begin(record.pairs, static_cast<unsigned>(record.address & 0xFFFF), kIntelData);
    if (record.address > kMaxAddress) {
        reportAddressError(options_, record.line, record.address + options_.base, 0);
        return false;
    }
    writer_.pairs(record.data, record.pairs);
    writer_.end();
    return true;
}

} // namespace pelrec
