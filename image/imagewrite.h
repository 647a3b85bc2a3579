// SPDX-License-Identifier: MIT
// Images written out in each format, through its one record writer. Intel HEX
// keeps the library's type 02 records while all data lies below 1 MiB, so that
// such outputs are the library's bytes, and takes type 04 above; S-records are
// S2 below 16 MiB and S3 above. Records run from each range's first byte and
// never cross a 64 KiB boundary.
#ifndef PELREC_IMAGEWRITE_H
#define PELREC_IMAGEWRITE_H

#include "image/image.h"
#include "platform/files.h"

#include <cstdint>
#include <optional>

namespace pelrec {

// Intel HEX addresses: type 02 segments with a type 03 start address, or type
// 04 linear upper halves with a type 05 start address.
enum class IntelAddressing { Auto, Segment, Linear };

constexpr int kDefaultRecordBytes = 32;
constexpr int kMaxIntelRecordBytes = 255;

// The addressing an image is written with: the one asked for, or for Auto
// segments while all data and the start address lie below 1 MiB, else linear.
// Nothing when the one asked for cannot reach the data or the start address.
// unit: the bytes each address of the file counts (1, or 2 and 4 for files of
// 16- and 32-bit words); the image's ranges and start address lie on units.
std::optional<IntelAddressing> intelAddressing(const Image& image, IntelAddressing wanted,
                                               unsigned unit = 1);

// Writes the image with the addressing intelAddressing gave and 1 to 255 data
// bytes a record: a segment 0 record first when by segments, an address record
// wherever the upper 16 bits change (for segments: a record at every 64 KiB
// boundary that more data follows), the start address record, the end record.
void writeIntel(const Image& image, OutFile& out, IntelAddressing addressing,
                int recordBytes = kDefaultRecordBytes, unsigned unit = 1);

// The S-record data type an image is written with: wanted (1, 2 or 3), or for 0
// S2 while all data and the start address lie below 16 MiB, else S3. Nothing
// when the type asked for cannot reach the data or the start address.
std::optional<int> sRecordType(const Image& image, int wanted, unsigned unit = 1);
// The most data bytes one record of the type holds: 252, 251, 250.
constexpr int maxSRecordBytes(int type) {
    return 0xFF - (type + 2);
}

// Writes the image as data records of the type sRecordType gave, 1 to
// maxSRecordBytes(type) bytes each, and the terminator that matches them with
// the start address, 0 when there is none. No header and no count record.
void writeSRecords(const Image& image, OutFile& out, int type,
                   int recordBytes = kDefaultRecordBytes, unsigned unit = 1);

// The most bytes a binary output is allowed to span.
constexpr std::uint64_t kMaxBinaryBytes = std::uint64_t{16} << 20;

// Writes size bytes from address first on: the image's bytes, fill where it
// has none. Bytes outside are left out.
void writeBinary(const Image& image, OutFile& out, std::uint32_t first, std::uint64_t size,
                 unsigned char fill = 0xFF);

} // namespace pelrec

#endif
