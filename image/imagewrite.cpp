// SPDX-License-Identifier: MIT
#include "image/imagewrite.h"

#include "formats/intelhex.h"
#include "formats/srecord.h"

#include <algorithm>

namespace pelrec {
namespace {

// The writer sets each segment to the upper 16 bits shifted left by 12, which fits in 16 bits only
// while those bits stay at 0xF or below, that is below 0x100000 units.
constexpr std::uint32_t kSegmentReach = 0x100000; // what type 02 records address
constexpr std::uint64_t kS2Reach = 0x1000000;

// Whether all data and the start address lie below reach, in units.
bool below(const Image& image, std::uint64_t reach, unsigned unit) {
    // No data or no start address passes its half of the test; the test is in units, so with unit
    // 2 a last byte at 0x1FFFFF gives 0xFFFFF, still below 1 MiB.
    const auto e = extent(image);
    return (!e || e->last / unit < reach) && (!image.start() || *image.start() / unit < reach);
}

// Calls record(address, bytes, n) for each record of at most recordBytes bytes
// (a whole number of units), none crossing a boundary of 64 Ki units, in
// address order; the address counts units. Each range starts on a unit.
template <class Record>
void forEachRecord(const Image& image, int recordBytes, unsigned unit, Record record) {
    // Whole units, at least one: 32 bytes with unit 4 stay 32, 3 with unit 2 become 2, 1 with unit
    // 4 becomes 4.
    const auto most =
        std::max<std::uint64_t>(unit, static_cast<std::uint64_t>(recordBytes) / unit * unit);
    for (const Range& range : image.ranges()) {
        std::uint64_t at = range.first;
        const std::uint64_t end = std::uint64_t{range.last} + 1;
        while (at < end) {
            const std::uint64_t units = at / unit;
            // With unit 1 and at 0xFFF0 this is 0x10, so a 32-byte record stops at 0xFFFF and the
            // next starts at 0x10000.
            const std::uint64_t toBoundary =
                (kIntelSegmentBytes - units % kIntelSegmentBytes) * unit;
            const auto n = static_cast<int>(std::min({most, end - at, toBoundary}));
            record(static_cast<std::uint32_t>(units), range.data + (at - range.first), n);
            at += static_cast<std::uint64_t>(n);
        }
    }
}

} // namespace

std::optional<IntelAddressing> intelAddressing(const Image& image, IntelAddressing wanted,
                                               unsigned unit) {
    if (wanted == IntelAddressing::Linear) return wanted;
    const bool reaches = below(image, kSegmentReach, unit);
    // Only an explicit Segment request is refused; Auto falls back to linear.
    if (wanted == IntelAddressing::Segment && !reaches) return std::nullopt;
    return reaches ? IntelAddressing::Segment : IntelAddressing::Linear;
}

void writeIntel(const Image& image, OutFile& out, IntelAddressing addressing, int recordBytes,
                unsigned unit) {
    IntelWriter writer(out);
    const bool segments = addressing == IntelAddressing::Segment;
    // Empty for linear, so the first data record is always preceded by a type 04 record, even when
    // its upper bits are 0.
    std::optional<std::uint32_t> upper; // the upper 16 bits last announced
    if (segments) {
        writer.segment(0);
        upper = 0;
    }
    forEachRecord(image, recordBytes, unit,
                  [&](std::uint32_t address, const unsigned char* data, int n) {
                      const std::uint32_t high = address >> 16;
                      if (high != upper) {
                          // A units address of 0x12345 gives segment 0x1000 and offset 0x2345.
                          if (segments)
                              writer.segment(high << 12);
                          else
                              writer.linear(high);
                          upper = high;
                      }
                      writer.begin(n, address & 0xFFFF, kIntelData);
                      writer.bytes(data, n);
                      writer.end();
                  });
    if (auto start = image.start()) {
        *start /= unit;
        // Split so that CS × 16 + IP gives the start back: 0x12345 becomes CS 0x1000, IP 0x2345.
        if (segments)
            writer.startSegment((*start >> 4) & 0xF000, *start & 0xFFFF);
        else
            writer.startLinear(*start);
    }
    writer.endOfFile();
}

std::optional<int> sRecordType(const Image& image, int wanted, unsigned unit) {
    if (wanted == 0) return below(image, kS2Reach, unit) ? 2 : 3;
    if (wanted < 1 || wanted > 3) return std::nullopt;
    // S1 and S2 hold two and three address bytes, hence a reach of 2 to the 16th or 24th; S3 is
    // taken unchecked.
    if (wanted < 3 && !below(image, std::uint64_t{1} << (8 * (wanted + 1)), unit))
        return std::nullopt;
    return wanted;
}

void writeSRecords(const Image& image, OutFile& out, int type, int recordBytes, unsigned unit) {
    SRecordWriter writer(out);
    forEachRecord(image, recordBytes, unit,
                  [&](std::uint32_t address, const unsigned char* data, int n) {
                      writer.beginData(type, n, address);
                      writer.bytes(data, n);
                      writer.end();
                  });
    // Like the data addresses, the start address goes out in units.
    writer.terminatorFor(type, image.start().value_or(0) / unit);
}

void writeBinary(const Image& image, OutFile& out, std::uint32_t first, std::uint64_t size,
                 unsigned char fill) {
    forEachWindowBlock(image, first, size, fill, [&](const unsigned char* bytes, std::size_t n) {
        out.write(reinterpret_cast<const char*>(bytes), n);
    });
}

} // namespace pelrec
