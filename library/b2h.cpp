// SPDX-License-Identifier: MIT
// Binary image to Intel HEX: 32-byte records from address 0, an extended segment
// record at every 64 KiB boundary that more data follows.
#include "library/convert.h"

#include <algorithm>
#include <string>

namespace pelrec {
namespace {

constexpr int kRecordBytes = 32;
static_assert(kBlockSize % kRecordBytes == 0, "blocks hold whole records");

} // namespace

BinaryToHex::BinaryToHex(OutFile& out, std::uint64_t size, std::uint32_t rom,
                         const Options& options)
    : writer_(out), size_(size), rom_(rom), options_(options) {}

Result BinaryToHex::start() {
    if (size_ > rom_) {
        if (options_.diagnostics != nullptr)
            options_.diagnostics->report({0, Severity::Error, Kind::Size,
                                          std::to_string(size_) + " bytes do not fit the " +
                                              std::to_string(rom_ / 1024) + " KiB ROM"});
        return kSizeError;
    }
    writer_.segment(0);
    return kOk;
}

// The records of one block; every block but the last holds whole records.
Result BinaryToHex::take(const BinaryBlock& block) {
    std::uint64_t offset = block.address;
    for (std::size_t i = 0; i < block.size; i += kRecordBytes, offset += kRecordBytes) {
        if (offset > 0 && offset % kIntelSegmentBytes == 0)
            writer_.segment(static_cast<unsigned>(offset / kIntelSegmentBytes) * 0x1000);
        const int count = static_cast<int>(std::min<std::size_t>(kRecordBytes, block.size - i));
        writer_.begin(count, static_cast<unsigned>(offset % kIntelSegmentBytes), kIntelData);
        writer_.bytes(block.bytes + i, count);
        writer_.end();
    }
    return kOk;
}

Result BinaryToHex::finish() {
    writer_.endOfFile();
    return kOk;
}

} // namespace pelrec
