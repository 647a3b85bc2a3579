// SPDX-License-Identifier: MIT
// Intel HEX to Motorola S-records, record for record: each data record becomes S2
// records at its full address, each end-of-file record an S8 terminator.
#include "library/convert.h"
#include "library/romsize.h"

#include <algorithm>

namespace pelrec {
namespace {

// A record longer than one S2 record can hold continues in the next. The record
// has passed the address test, so its start fits 24 bits.
void writeData(SRecordWriter& writer, const IntelRecord& record) {
    const auto start = static_cast<std::uint32_t>(record.start);
    int done = 0;
    do {
        const int n = std::min(record.pairs - done, SRecordWriter::kMaxS2Data);
        writer.beginS2(n + 4, start + static_cast<std::uint32_t>(done));
        writer.pairs(record.data + 2 * done, n);
        writer.end();
        done += n;
    } while (done < record.pairs);
}

} // namespace

Result HexToMotorola::take(const IntelRecord& record) {
    if (record.start > kMaxAddress) {
        reportAddressError(options_, record.line, record.start + options_.base, 0);
        return kAddressError;
    }
    if (record.type == kIntelEndOfFile) writer_.terminatorS8();
    if (record.type == kIntelData) writeData(writer_, record);
    return kOk;
}

} // namespace pelrec
