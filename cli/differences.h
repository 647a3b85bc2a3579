// SPDX-License-Identifier: MIT
// compare's report: where two images differ at their own addresses, told as
// ranges.
#ifndef PELREC_CLI_DIFFERENCES_H
#define PELREC_CLI_DIFFERENCES_H

#include "image/image.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelrec::cli {

constexpr std::size_t kShownDifferences = 16;
constexpr std::size_t kShownBytes = 16; // of each side of one range

// The report of where two images differ at their own addresses inside the
// window (everywhere when it is empty), gaps differing unless fill says what
// they hold: a line each for the first kShownDifferences ranges,
// "0x0100-0x0103: 12 34 56 78 / FF FF -- --" (a's bytes, then b's, -- where
// one holds none; at most kShownBytes of each, then "..."), a line for start
// addresses that differ ("start address: 0x8000101 / none"), a last line with
// the count, "3 ranges differ, 12 bytes", and where every difference is a gap
// facing one same byte, how --fill counts it. Empty when they agree.
std::string differenceReport(const Image& a, const Image& b, std::optional<unsigned char> fill,
                             const std::vector<Span>& window = {});

} // namespace pelrec::cli

#endif
