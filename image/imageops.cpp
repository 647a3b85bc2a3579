// SPDX-License-Identifier: MIT
#include "image/imageops.h"

#include "image/memorysize.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>

namespace pelrec {
namespace {

// Gathers bytes that follow one another and puts them as one piece.
class Runs {
  public:
    // The image is held by reference, so it must outlive this object.
    explicit Runs(Image& image) : image_(image) {}
    // Destruction puts whatever run is still pending, which is why callers keep their Runs in an
    // inner block that closes before the image is handed back.
    ~Runs() { flush(); }
    // A copy would put the same pending bytes a second time when both copies are destroyed.
    Runs(const Runs&) = delete;
    Runs& operator=(const Runs&) = delete;

    // A new run starts when none is open, when the address does not follow the last byte, or when
    // the origin changes, so each piece put carries a single origin.
    void add(std::uint64_t address, unsigned char byte, Origin origin) {
        if (bytes_.empty() || address != first_ + bytes_.size() || !(origin == origin_)) {
            flush();
            first_ = address;
            origin_ = origin;
        }
        bytes_.push_back(byte);
    }
    // The run goes in as one piece; its start must already lie below 0x100000000, because it is
    // cut to 32 bits here.
    void flush() {
        if (!bytes_.empty())
            image_.put(static_cast<std::uint32_t>(first_), bytes_.data(), bytes_.size(), origin_);
        bytes_.clear();
    }

  private:
    Image& image_;
    // Kept 64 bits wide so that first_ plus the run's length is compared without wrapping.
    std::uint64_t first_ = 0;
    Origin origin_;
    std::vector<unsigned char> bytes_;
};

} // namespace

// Deals the bytes at and above base out to lanes, word by word in turn; gives nothing when any
// byte lies below base.
std::optional<std::vector<Image>> splitLanes(const Image& image, std::uint32_t base, int lanes,
                                             int width) {
    if (const auto e = extent(image); e && e->first < base) return std::nullopt;
    const auto n = static_cast<std::uint64_t>(lanes);
    const auto w = static_cast<std::uint64_t>(width);
    // The lanes take the default overlap policy, not the source image's.
    std::vector<Image> split(static_cast<std::size_t>(lanes));
    {
        // A deque, because Runs can neither be copied nor moved and emplace_back on a deque leaves
        // existing elements in place; split is never resized, so each Runs' reference stays valid.
        std::deque<Runs> runs;
        for (Image& lane : split) runs.emplace_back(lane);
        for (const Range& r : image.ranges()) {
            // Every byte of the range is put with the origin of the range's first byte.
            const Origin origin = *image.originOf(r.first);
            for (std::uint64_t i = 0; i < r.size(); ++i) {
                const std::uint64_t o = r.first + i - base;
                // With lanes 2 and width 2, offset o = 5 is in word 2, so lane 2 % 2 = 0, at lane
                // offset (5 / 4) * 2 + 5 % 2 = 3.
                runs[memorySize((o / w) % n)].add((o / (w * n)) * w + o % w, r.data[i], origin);
            }
        }
    }
    return split;
}

// Interleaves the lanes back into one image from base on; the inverse of splitLanes with the same
// width, so lane 1's offset 3 (two lanes, width 2) lands at ((3 / 2) * 2 + 1) * 2 + 1 = 7.
std::optional<Image> joinLanes(const std::vector<Image>& lanes, std::uint32_t base, int width) {
    const std::uint64_t n = lanes.size();
    const auto w = static_cast<std::uint64_t>(width);
    Image joined;
    // Lane k's offset p lands at ((p / w) * n + k) * w + p % w: each lane in order,
    // so the lanes are walked side by side, a word of each in turn.
    struct Cursor {
        const std::vector<Range>* ranges;
        std::size_t range = 0;
        std::uint64_t at = 0; // the next lane offset to take
    };
    std::vector<Cursor> cursors;
    for (const Image& lane : lanes) cursors.push_back({&lane.ranges()});
    {
        Runs runs(joined);
        for (;;) {
            // The lane whose next byte lands lowest.
            std::optional<std::size_t> next;
            std::uint64_t lowest = 0;
            for (std::size_t k = 0; k < cursors.size(); ++k) {
                Cursor& c = cursors[k];
                while (c.range < c.ranges->size() && (*c.ranges)[c.range].last < c.at) ++c.range;
                if (c.range == c.ranges->size()) continue;
                // A cursor sitting in a gap jumps to its next range's first byte.
                c.at = std::max<std::uint64_t>(c.at, (*c.ranges)[c.range].first);
                const std::uint64_t o = ((c.at / w) * n + k) * w + c.at % w;
                // Two lanes never land on the same address, since k differs, so the strict
                // comparison decides no ties.
                if (!next || o < lowest) {
                    next = k;
                    lowest = o;
                }
            }
            if (!next) break;
            // Its bytes up to the end of its word, or of its range.
            Cursor& c = cursors[*next];
            const Range& r = (*c.ranges)[c.range];
            // The batch stops at the end of the word, because the next word belongs to another
            // lane.
            const std::uint64_t stop =
                std::min<std::uint64_t>((c.at / w + 1) * w, std::uint64_t{r.last} + 1);
            for (; c.at < stop; ++c.at, ++lowest) {
                // Any byte landing past 0xFFFFFFFF abandons the whole join, discarding what was
                // gathered.
                if (lowest + base >= kAddressSpace) return std::nullopt;
                // The joined bytes keep no origin: every one gets the default Origin.
                runs.add(lowest + base, r.data[c.at - r.first], {});
            }
        }
    }
    return joined;
}

// Reverses the bytes of every aligned word of the given width by putting each byte at its address
// XOR (width - 1).
void swapBytes(Image& image, int width) {
    const auto w = static_cast<std::uint64_t>(width);
    const auto flip = static_cast<std::uint32_t>(width - 1);
    Image swapped(image.overlap());
    for (const Range& r : image.ranges()) {
        const Origin origin = *image.originOf(r.first);
        const std::uint64_t first = r.first, end = std::uint64_t{r.last} + 1;
        // The whole words reversed in one piece; the bytes of a word cut by
        // the range's ends each moved alone.
        const std::uint64_t whole = std::min((first + w - 1) / w * w, end);
        // With width 4 and a range 0x1002..0x1009, whole is 0x1004 and wholeEnd 0x1008: 0x1002 and
        // 0x1003 move alone to 0x1001 and 0x1000, 0x1004..0x1007 reverse as one piece, 0x1008 and
        // 0x1009 go to 0x100B and 0x100A. The max keeps a range inside one word, such as
        // 0x1001..0x1002, from yielding a negative middle.
        const std::uint64_t wholeEnd = std::max(end / w * w, whole);
        const auto single = [&](std::uint64_t a) {
            swapped.put(static_cast<std::uint32_t>(a) ^ flip, r.data + (a - first), 1, origin);
        };
        for (std::uint64_t a = first; a < whole; ++a) single(a);
        if (wholeEnd > whole) {
            std::vector<unsigned char> bytes(r.data + (whole - first), r.data + (wholeEnd - first));
            for (auto word = bytes.begin(); word != bytes.end(); word += width)
                std::reverse(word, word + width);
            swapped.put(static_cast<std::uint32_t>(whole), bytes.data(), bytes.size(), origin);
        }
        for (std::uint64_t a = wholeEnd; a < end; ++a) single(a);
    }
    // The start address is carried over unchanged, not swapped.
    swapped.setStart(image.start());
    image = std::move(swapped);
}

// Pads each word that the image only partly holds with fill, so that every word touched is whole.
void fillPartWords(Image& image, int width, unsigned char fill) {
    const auto w = static_cast<std::uint64_t>(width);
    struct Gap {
        std::uint64_t first, end;
        Origin origin;
    };
    // Gaps are gathered first and put afterwards, since the ranges are valid only until the image
    // changes.
    std::vector<Gap> gaps;
    const std::vector<Range>& ranges = image.ranges();
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const Range& r = ranges[i];
        const Origin origin = *image.originOf(r.first);
        const std::uint64_t below = i > 0 ? std::uint64_t{ranges[i - 1].last} + 1 : 0;
        const std::uint64_t above = i + 1 < ranges.size() ? ranges[i + 1].first : kAddressSpace;
        // The gap before the range inside its first word, unless the range
        // before fills it from there.
        const std::uint64_t head = std::max(r.first / w * w, below);
        if (head < r.first) gaps.push_back({head, r.first, origin});
        const std::uint64_t end = std::uint64_t{r.last} + 1;
        // With width 4 and ranges 0x10..0x11 and 0x13..0x15, the first's tail gap is 0x12 alone
        // (stopped by the next range), the second's head gap is 0x12 too, and its tail gap is
        // 0x16..0x17.
        const std::uint64_t tail = std::min((end + w - 1) / w * w, above);
        if (end < tail) gaps.push_back({end, tail, origin});
    }
    // No gap is longer than width - 1 bytes, so one word of fill covers any of them.
    const std::vector<unsigned char> fills(memorySize(w), fill);
    for (std::size_t i = 0; i < gaps.size(); ++i) {
        // A gap between two ranges in one word is found from both sides.
        if (i > 0 && gaps[i].first < gaps[i - 1].end) continue;
        image.put(static_cast<std::uint32_t>(gaps[i].first), fills.data(),
                  memorySize(gaps[i].end - gaps[i].first), gaps[i].origin);
    }
}

// Sums the window with gaps read as fill: the 8- and 16-bit sums are the low bits of one 64-bit
// total, beside a zlib CRC-32.
Sums sumsOf(const Image& image, std::uint32_t first, std::uint64_t size, unsigned char fill) {
    std::uint64_t sum = 0;
    uLong crc = crc32(0, nullptr, 0);
    for (WindowReader window(image, first, size, fill); !window.done();) {
        // zlib's crc32 takes a uInt length, so a block is taken at most UINT_MAX bytes at a time.
        const std::size_t n = std::min<std::size_t>(window.available(), UINT_MAX);
        for (std::size_t i = 0; i < n; ++i) sum += window.data()[i];
        crc = crc32(crc, window.data(), static_cast<uInt>(n));
        window.advance(n);
    }
    return {static_cast<std::uint8_t>(sum), static_cast<std::uint16_t>(sum),
            static_cast<std::uint32_t>(crc)};
}

// Refuses without a span when the checksum would start below first or run past 0xFFFFFFFF; refuses
// with the span of its bytes that hold anything but fill; otherwise writes the checksum of
// first..at-1 at at.
std::optional<ChecksumRefusal> insertChecksum(Image& image, ChecksumKind kind, std::uint32_t at,
                                              std::uint32_t first, unsigned char fill,
                                              Origin origin) {
    const int n = checksumBytes(kind);
    if (at < first || std::uint64_t{at} + static_cast<std::uint64_t>(n) > kAddressSpace)
        return ChecksumRefusal{};
    std::optional<Span> occupied;
    for (WindowReader place(image, at, static_cast<std::uint64_t>(n), fill); !place.done();
         place.advance(1)) {
        // A held byte equal to fill counts as free, the same as a gap.
        if (place.data()[0] == fill) continue;
        const auto a = static_cast<std::uint32_t>(place.at());
        if (!occupied) occupied = Span{a, a};
        occupied->last = a;
    }
    if (occupied) return ChecksumRefusal{occupied};

    const Sums sums = sumsOf(image, first, at - first, fill);
    const bool sum = kind == ChecksumKind::Sum16Le || kind == ChecksumKind::Sum16Be;
    const std::uint32_t value = sum ? sums.sum16 : sums.crc32;
    const bool little = kind == ChecksumKind::Sum16Le || kind == ChecksumKind::Crc32Le;
    unsigned char bytes[4];
    // For a 16-bit value 0x1234, little-endian gives bytes 0x34 0x12 and big-endian 0x12 0x34.
    for (int i = 0; i < n; ++i) {
        const int shift = 8 * (little ? i : n - 1 - i);
        bytes[i] = static_cast<unsigned char>(value >> shift);
    }
    // The fill there gives way: cut it out first, so that the checksum is no overlap.
    std::vector<Span> around;
    // The guard keeps at - 1 from wrapping when the checksum sits at address 0.
    if (at > 0) around.push_back({0, at - 1});
    if (std::uint64_t{at} + static_cast<std::uint64_t>(n) < kAddressSpace)
        around.push_back({at + static_cast<std::uint32_t>(n), 0xFFFFFFFF});
    image.crop(around);
    image.put(at, bytes, static_cast<std::size_t>(n), origin);
    return std::nullopt;
}

namespace {

// Gathers the differing addresses into ranges, and whether each is a gap
// facing one same byte.
class Differences {
  public:
    // With a fill, a byte held by one image alone differs only where it is not the fill; without
    // one, every such byte differs.
    explicit Differences(std::optional<unsigned char> fill) : fill_(fill) {}

    // Bytes at..at+n, held by both images (a and b), by one, or by neither.
    void compare(std::uint64_t at, std::size_t n, const unsigned char* a, const unsigned char* b) {
        if (a != nullptr && b != nullptr) {
            if (std::memcmp(a, b, n) == 0) return;
            bothDiffered_ = true;
            for (std::size_t i = 0; i < n; ++i)
                if (a[i] != b[i]) differ(at + i, at + i + 1);
            return;
        }
        const unsigned char* held = a != nullptr ? a : b;
        if (held == nullptr) return;
        if (fill_) {
            for (std::size_t i = 0; i < n; ++i)
                if (held[i] != *fill_) differ(at + i, at + i + 1);
            return;
        }
        // Without a fill, this records whether every byte held by one image alone is one and the
        // same value.
        for (std::size_t i = 0; i < n && gapsAlike_; ++i) {
            if (!facing_) facing_ = held[i];
            gapsAlike_ = held[i] == *facing_;
        }
        differ(at, at + n);
    }

    Comparison finish() {
        // gapsFacing is reported only when every difference is a gap facing that one value, with
        // no byte differing where both images hold one.
        if (!fill_ && gapsAlike_ && !bothDiffered_ && !result_.differences.empty())
            result_.gapsFacing = facing_;
        return std::move(result_);
    }

  private:
    void differ(std::uint64_t first, std::uint64_t end) {
        std::vector<Span>& d = result_.differences;
        // A difference touching the last one extends it, so the spans come out joined and in
        // order.
        if (!d.empty() && std::uint64_t{d.back().last} + 1 == first)
            d.back().last = static_cast<std::uint32_t>(end - 1);
        else
            d.push_back({static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(end - 1)});
    }

    std::optional<unsigned char> fill_;
    Comparison result_;
    std::optional<unsigned char> facing_;
    bool gapsAlike_ = true;
    bool bothDiffered_ = false;
};

// The ranges of one image over a span, in order: which holds the address.
class RangeCursor {
  public:
    // Starts at the first range that ends at or after from.
    RangeCursor(const std::vector<Range>& ranges, std::uint64_t from)
        : ranges_(ranges),
          at_(static_cast<std::size_t>(
              std::lower_bound(ranges.begin(), ranges.end(), from,
                               [](const Range& r, std::uint64_t a) { return r.last < a; }) -
              ranges.begin())) {}

    // The byte at address, or nullptr, and the next address where that changes.
    const unsigned char* at(std::uint64_t address, std::uint64_t& change) {
        while (at_ < ranges_.size() && ranges_[at_].last < address) ++at_;
        if (at_ == ranges_.size()) {
            // Past the last range nothing is held up to the top of the address space.
            change = kAddressSpace;
            return nullptr;
        }
        const Range& r = ranges_[at_];
        if (address < r.first) {
            change = r.first;
            return nullptr;
        }
        change = std::uint64_t{r.last} + 1;
        return r.data + (address - r.first);
    }

  private:
    const std::vector<Range>& ranges_;
    std::size_t at_;
};

} // namespace

// Walks each window span in stretches where neither image changes between holding and not holding
// a byte, so compare sees one case per call; an empty window means the whole 32-bit space.
Comparison compareImages(const Image& a, const Image& b, std::optional<unsigned char> fill,
                         const std::vector<Span>& window) {
    std::vector<Span> spans = disjointSpans(window);
    if (window.empty()) spans.push_back({0, 0xFFFFFFFF});
    Differences differences(fill);
    for (const Span& span : spans) {
        RangeCursor x(a.ranges(), span.first), y(b.ranges(), span.first);
        const std::uint64_t end = std::uint64_t{span.last} + 1;
        for (std::uint64_t at = span.first; at < end;) {
            std::uint64_t changeA = 0, changeB = 0;
            const unsigned char* inA = x.at(at, changeA);
            const unsigned char* inB = y.at(at, changeB);
            const std::uint64_t next = std::min({changeA, changeB, end});
            differences.compare(at, memorySize(next - at), inA, inB);
            at = next;
        }
    }
    return differences.finish();
}

// One entry per address, nothing where the image holds no byte.
std::vector<std::optional<unsigned char>> bytesAt(const Image& image, std::uint32_t first,
                                                  std::size_t n) {
    std::vector<std::optional<unsigned char>> bytes;
    RangeCursor cursor(image.ranges(), first);
    const std::uint64_t end = std::uint64_t{first} + n;
    for (std::uint64_t at = first; at < end;) {
        std::uint64_t change = 0;
        const unsigned char* held = cursor.at(at, change);
        // held is advanced together with at, since a stretch lies inside one range.
        for (; at < std::min(change, end); ++at)
            bytes.push_back(held != nullptr ? std::optional<unsigned char>(*held++) : std::nullopt);
    }
    return bytes;
}

// Copies n bytes from first on, with gaps read as fill.
std::vector<unsigned char> windowBytes(const Image& image, std::uint32_t first, std::size_t n,
                                       unsigned char fill) {
    std::vector<unsigned char> bytes;
    for (WindowReader window(image, first, n, fill); !window.done();) {
        bytes.insert(bytes.end(), window.data(), window.data() + window.available());
        window.advance(window.available());
    }
    return bytes;
}

} // namespace pelrec
