// SPDX-License-Identifier: MIT
// What a file holds, read the way the conversions read it: the records of each
// type, the addresses that hold data and the damaged lines. The command's info,
// check and --strict, and its choice of a ROM size, all rest on it.
#ifndef PELREC_SCAN_H
#define PELREC_SCAN_H

#include "formats/diagnostics.h"
#include "library/convert.h"
#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace pelrec {

struct DataRange {
    std::uint64_t first; // first and last address holding data
    std::uint64_t last;
    std::uint64_t bytes() const { return last - first + 1; }
};

struct RecordCount {
    int type; // the Intel type byte, or the S-record's type character ('0' ... '9', a letter)
    std::size_t count;
};

struct Summary {
    std::vector<RecordCount> records; // by type, in order
    std::size_t read = 0;             // records of the format (an S-line's letter is none)

    std::vector<DataRange> ranges; // merged and in order
    std::uint64_t total = 0;       // bytes the ranges hold
    std::size_t checksums = 0;     // records with a wrong checksum
    std::size_t skipped = 0;       // lines that are not records
    std::size_t shortRecords = 0;
    // Runs of bytes that records set twice to different values (the later
    // record's bytes stand, as a conversion keeps them); scan leaves it 0,
    // for the image the input is read into finds them.
    std::size_t overlaps = 0;
    // The start address, read as the image builder reads it (Intel 03 and 05,
    // S7 S8 S9 other than 0; the last one stands).
    std::optional<std::uint64_t> start;

    // One past the highest address holding data; 0 when nothing does.
    std::uint64_t end() const { return ranges.empty() ? 0 : ranges.back().last + 1; }
    std::size_t damaged() const { return checksums + skipped + shortRecords; }
    void count(int type);
};

// Reads the whole input; each damaged line is also told to the sink when given.
// A binary file is one range of its size.
Summary scan(InFile& in, Format format, Diagnostics* sink);

} // namespace pelrec

#endif
