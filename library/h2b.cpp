// SPDX-License-Identifier: MIT
// Intel HEX to a binary image exactly as large as the ROM, 0xFF where no record
// wrote.
#include "formats/hextext.h"
#include "library/convert.h"

#include <algorithm>
#include <cstdint>

namespace pelrec {

HexToBinary::HexToBinary(OutFile& out, std::uint32_t rom, const Options& options)
    : out_(out), rom_(rom), options_(options), image_(rom) {}

Result HexToBinary::take(const IntelRecord& record) {
    if (record.start > rom_) { // a record may start right at the end
        reportAddressError(options_, record.line, record.start + options_.base, rom_);
        return kAddressError;
    }
    if (record.type != kIntelData) return kOk;
    const auto start = static_cast<std::uint32_t>(record.start);
    // Bytes past the ROM's end are never written out, so none is stored.
    const std::uint32_t stored =
        std::min<std::uint32_t>(static_cast<std::uint32_t>(record.pairs), rom_ - start);
    decodePairs(record.data, stored, image_.data() + start);
    return kOk;
}

Result HexToBinary::finish() {
    out_.write(reinterpret_cast<const char*>(image_.data()), rom_);
    return kOk;
}

} // namespace pelrec
