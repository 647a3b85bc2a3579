// SPDX-License-Identifier: MIT
// Images built from inputs: a consumer of each text reader's records, and a
// binary file as one range. Every input's address records apply to that input
// alone. A crop keeps the bytes inside its spans, taken at the addresses the
// input gives them; the base then moves what is kept: subtracted from a text
// input's addresses, added to a binary input's offsets.
#ifndef PELREC_IMAGEBUILD_H
#define PELREC_IMAGEBUILD_H

#include "formats/intelhex.h"
#include "formats/results.h"
#include "formats/srecord.h"
#include "image/image.h"
#include "library/convert.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pelrec {

struct BuildOptions {
    std::uint32_t file = 0; // the Origin::file of every byte put
    // For a text input: the offset its reader already took off every address.
    // For a binary input: the address of its first byte.
    std::uint32_t base = 0;
    std::vector<Span> crops;            // empty: keep everything
    Diagnostics* diagnostics = nullptr; // told why building failed
};

// Takes the records of one text input, in order: data (Intel type 00, S1 S2
// S3) into the image, start addresses (Intel 03 and 05, S7 S8 S9 other than 0)
// kept; the last one read stands. A terminator's address 0 means no start
// address, so that a file without one reads back the same whichever format it
// went through; Intel's start records always count. finish() gives the image the input's start
// address unless it has one already (an earlier input's).
class ImageBuilder {
  public:
    // unit: the bytes each of the input's addresses counts (2 or 4 for files
    // of 16- or 32-bit words): a record's bytes lie from its address times the
    // unit on. A reader of such an input takes no base off; the builder takes
    // it off the byte addresses.
    ImageBuilder(Image& image, BuildOptions options, unsigned unit = 1);

    Result start() { return kOk; }
    Result take(const IntelRecord& record);
    Result take(const SRecord& record);
    Result finish();

    // What this input said its start address is, before the base.
    std::optional<std::uint32_t> startRead() const { return start_; }
    // Whether a record ran past its 64 KiB segment and went on at its start,
    // where a reader that adds without the wrap (the library's) puts it on.
    bool wrapped() const { return wrapped_; }

    // What put's bytes are: a text input's record at its line, or a part of
    // another form (an ELF section), which has no line and is named in the
    // messages instead, its bytes' origin its own number (a section's index).
    struct Part {
        std::size_t line = 0;
        std::uint32_t origin = 0;         // Origin::line of its bytes
        std::string_view what = "record"; // as messages call it: "section 3 (.text)"
    };

    // For readers of other forms: the n bytes at address (as the input gives
    // it, 64 bits wide) through the crop and the base into the image, and a
    // start address read. Bytes that would lie past 0xFFFFFFFF, or whose
    // address plus n passes 64 bits, are an address error naming the part.
    Result put(std::uint64_t address, const unsigned char* bytes, std::size_t n, const Part& part);
    Result put(std::uint64_t address, const unsigned char* bytes, std::size_t n, std::size_t line) {
        return put(address, bytes, n, Part{line, lineOf(line)});
    }
    Result startAt(std::uint64_t address, std::size_t line);
    // The part lies past 0xFFFFFFFF, wherever it would start (its address
    // cannot be told in 64 bits): told, and the address error.
    Result pastTop(std::uint64_t address, const Part& part) const;

    static std::uint32_t lineOf(std::size_t line) {
        return static_cast<std::uint32_t>(std::min<std::size_t>(line, 0xFFFFFFFF));
    }

  private:
    Image& image_;
    Result takeUnits(const IntelRecord& record, std::size_t n);

    BuildOptions options_;
    unsigned unit_;
    std::optional<std::uint32_t> start_;
    bool wrapped_ = false;
    unsigned char bytes_[512]; // a record's data: a damaged count reaches 408
};

// Puts the whole binary input at options.base as one range, through the crop.
// Its size, where the input knows it, is checked before anything is read:
// bytes kept that would lie past 0xFFFFFFFF are an address error at once.
// Reading ends after the last byte the crop keeps.
Result buildFromBinary(Image& image, InFile& in, const BuildOptions& options);

} // namespace pelrec

#endif
