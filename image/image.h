// SPDX-License-Identifier: MIT
// A sparse ROM image: bytes at 32-bit addresses, kept as the pieces the inputs
// put (each with the file and line it came from), plus an optional start
// address. Memory grows with the data, never with the span between addresses.
//
// Pieces put in address order without overlap, the usual case, are taken as
// they come; otherwise the image sorts them and settles overlaps once, when it is
// next asked about its contents. Inside one input the later piece wins (the
// earlier byte is damage); between inputs the image's overlap policy decides.
// Identical bytes never conflict.
#ifndef PELREC_IMAGE_H
#define PELREC_IMAGE_H

#include "image/memorysize.h"
#include "platform/files.h"
#include "platform/largebuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace pelrec {

// Every address of the image lies below this: 32 bits.
constexpr std::uint64_t kAddressSpace = std::uint64_t{1} << 32;

// Where a piece came from: the caller's index of the input (its position in a
// merge) and the line of the record, 0 where there is none (a binary input).
struct Origin {
    std::uint32_t file = 0;
    std::uint32_t line = 0;
    bool operator==(const Origin& o) const { return file == o.file && line == o.line; }
};

// Which input's byte stands where two inputs set one byte differently.
enum class Overlap {
    Error, // the first's, and the overlap is a conflict
    First,
    Last,
};

// Bytes first..last (inclusive) that two pieces set to different values: the
// earlier piece (in the order they were put) and the later one.
struct Conflict {
    std::uint32_t first;
    std::uint32_t last;
    Origin later;
    Origin earlier;
    // Both in one input: damage, which the later piece resolved.
    bool withinInput() const { return later.file == earlier.file; }
};

// One contiguous run of bytes, valid until the image next changes.
struct Range {
    std::uint32_t first;
    std::uint32_t last; // inclusive, so that a range may end at 0xFFFFFFFF
    const unsigned char* data;
    std::size_t size() const { return memorySize(std::uint64_t{last} - first + 1); }
};

// An inclusive span of addresses: a crop's, the extent of an image's data, a
// stretch where two images differ.
struct Span {
    std::uint32_t first;
    std::uint32_t last;
};

class Image {
  public:
    explicit Image(Overlap overlap = Overlap::Error) : overlap_(overlap) {}
    // A copy finds its ranges in its own bytes.
    Image(const Image& other) { *this = other; }
    Image& operator=(const Image& other);
    Image(Image&&) = default;
    Image& operator=(Image&&) = default;
    ~Image() = default;
    Overlap overlap() const { return overlap_; }

    // Puts n bytes from address on. false, and nothing put, when they would run
    // past 0xFFFFFFFF. Nothing is put for n = 0.
    bool put(std::uint32_t address, const unsigned char* data, std::size_t n, Origin origin);

    // Room for bytes more data bytes in as many as pieces more puts, taken
    // before they come so that growing never copies what is held. Pages of
    // room not used cost no memory.
    void reserve(std::size_t bytes, std::size_t pieces) {
        pool_.reserve(pool_.size() + bytes);
        pieces_.reserve(pieces_.size() + pieces);
    }

    std::optional<std::uint32_t> start() const { return start_; }
    void setStart(std::optional<std::uint32_t> start) { start_ = start; }

    bool empty() const { return pieces_.empty(); }

    // The contiguous runs of bytes, lowest first, overlaps settled.
    const std::vector<Range>& ranges() const;
    // Every overlap of different bytes, in the order the later pieces were put.
    const std::vector<Conflict>& conflicts() const;
    // Where the byte at address came from; nothing where no byte is.
    std::optional<Origin> originOf(std::uint32_t address) const;

    // Keeps only the bytes inside the spans (in any order, may overlap).
    void crop(const std::vector<Span>& spans);
    // Moves every byte and the start address by delta, up or down. false, and
    // nothing moved, when an address would leave the 32-bit space.
    bool offset(std::int64_t delta);

  private:
    // Bytes first..last at pool_[at]. at grows with every put, so it also tells
    // which of two pieces was put later.
    struct Piece {
        std::uint32_t first;
        std::uint32_t last;
        std::uint64_t at;
        Origin origin;
    };

    void settle() const;
    void resolveOverlaps() const;
    void compact() const;
    void collectRanges() const;
    bool wins(const Piece& a, const Piece& b) const;

    Overlap overlap_;
    std::optional<std::uint32_t> start_;
    // Settling rewrites the pieces in place; callers see only its outcome.
    mutable LargeBuffer<unsigned char> pool_;
    mutable LargeBuffer<Piece> pieces_;
    mutable std::vector<Conflict> conflicts_;
    mutable std::vector<Range> ranges_;
    mutable bool sorted_ = true;      // pieces in address order, none overlapping
    mutable bool rangesKnown_ = true; // ranges_ describes pieces_
    std::uint64_t end_ = 0;           // one past the highest byte put while sorted
};

// The spans sorted, with those that overlap or touch joined; empty ones
// (first > last) dropped.
std::vector<Span> disjointSpans(std::vector<Span> spans);

// The lowest and highest address that holds a byte; nothing for an empty image.
std::optional<Span> extent(const Image& image);
// Bytes from the lowest to the highest address, gaps included; 0 when empty.
std::uint64_t spanBytes(const Image& image);

// The size bytes from first on that a binary output holds, a stretch at a
// time: each stretch all image bytes or all fill (at most kBlockSize of it).
// Bytes outside the window are left out.
class WindowReader {
  public:
    WindowReader(const Image& image, std::uint32_t first, std::uint64_t size, unsigned char fill);

    bool done() const { return at_ == end_; }
    std::uint64_t at() const { return at_; } // the address of data()[0]
    const unsigned char* data() const { return data_; }
    std::size_t available() const { return available_; }
    void advance(std::size_t n); // n at most available()

  private:
    void look();

    const std::vector<Range>& ranges_;
    std::size_t range_ = 0;
    std::uint64_t at_, end_;
    const unsigned char* data_ = nullptr;
    std::size_t available_ = 0;
    std::vector<unsigned char> fills_;
};

// Hands fn(bytes, n) the size bytes from first on, in order, as a binary
// output holds them.
template <class Fn>
void forEachWindowBlock(const Image& image, std::uint32_t first, std::uint64_t size,
                        unsigned char fill, Fn fn) {
    for (WindowReader window(image, first, size, fill); !window.done();) {
        fn(window.data(), window.available());
        window.advance(window.available());
    }
}

} // namespace pelrec

#endif
