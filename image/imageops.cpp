// SPDX-License-Identifier: MIT
#include "image/imageops.h"

#include "image/memorysize.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <deque>

namespace pelrec {
namespace {

constexpr std::uint64_t kAddressSpace = std::uint64_t{1} << 32;

// Gathers bytes that follow one another and puts them as one piece.
class Runs {
  public:
    explicit Runs(Image& image) : image_(image) {}
    ~Runs() { flush(); }
    Runs(const Runs&) = delete;
    Runs& operator=(const Runs&) = delete;

    void add(std::uint64_t address, unsigned char byte, Origin origin) {
        if (bytes_.empty() || address != first_ + bytes_.size() || !(origin == origin_)) {
            flush();
            first_ = address;
            origin_ = origin;
        }
        bytes_.push_back(byte);
    }
    void flush() {
        if (!bytes_.empty())
            image_.put(static_cast<std::uint32_t>(first_), bytes_.data(), bytes_.size(), origin_);
        bytes_.clear();
    }

  private:
    Image& image_;
    std::uint64_t first_ = 0;
    Origin origin_;
    std::vector<unsigned char> bytes_;
};

} // namespace

std::optional<std::vector<Image>> splitLanes(const Image& image, std::uint32_t base, int lanes,
                                             int width) {
    if (const auto e = extent(image); e && e->first < base) return std::nullopt;
    const auto n = static_cast<std::uint64_t>(lanes);
    const auto w = static_cast<std::uint64_t>(width);
    std::vector<Image> split(static_cast<std::size_t>(lanes));
    {
        std::deque<Runs> runs;
        for (Image& lane : split) runs.emplace_back(lane);
        for (const Range& r : image.ranges()) {
            const Origin origin = *image.originOf(r.first);
            for (std::uint64_t i = 0; i < r.size(); ++i) {
                const std::uint64_t o = r.first + i - base;
                runs[memorySize((o / w) % n)].add((o / (w * n)) * w + o % w, r.data[i], origin);
            }
        }
    }
    return split;
}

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
                c.at = std::max<std::uint64_t>(c.at, (*c.ranges)[c.range].first);
                const std::uint64_t o = ((c.at / w) * n + k) * w + c.at % w;
                if (!next || o < lowest) {
                    next = k;
                    lowest = o;
                }
            }
            if (!next) break;
            // Its bytes up to the end of its word, or of its range.
            Cursor& c = cursors[*next];
            const Range& r = (*c.ranges)[c.range];
            const std::uint64_t stop =
                std::min<std::uint64_t>((c.at / w + 1) * w, std::uint64_t{r.last} + 1);
            for (; c.at < stop; ++c.at, ++lowest) {
                if (lowest + base >= kAddressSpace) return std::nullopt;
                runs.add(lowest + base, r.data[c.at - r.first], {});
            }
        }
    }
    return joined;
}

std::optional<std::uint32_t> swapBytes(Image& image, int width) {
    const auto e = extent(image);
    if (!e) return std::nullopt;
    const auto w = static_cast<std::uint64_t>(width);
    for (const Range& r : image.ranges()) {
        if ((r.first - e->first) % w != 0) return r.first;
        if (r.size() % w != 0) return static_cast<std::uint32_t>(r.last - (r.size() % w - 1));
    }
    Image swapped(image.overlap());
    for (const Range& r : image.ranges()) {
        std::vector<unsigned char> bytes(r.data, r.data + r.size());
        for (std::size_t i = 0; i < bytes.size(); i += static_cast<std::size_t>(w))
            std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                         bytes.begin() + static_cast<std::ptrdiff_t>(i + w));
        swapped.put(r.first, bytes.data(), bytes.size(), *image.originOf(r.first));
    }
    swapped.setStart(image.start());
    image = std::move(swapped);
    return std::nullopt;
}

Sums sumsOf(const Image& image, std::uint32_t first, std::uint64_t size, unsigned char fill) {
    std::uint64_t sum = 0;
    uLong crc = crc32(0, nullptr, 0);
    for (WindowReader window(image, first, size, fill); !window.done();) {
        const std::size_t n = std::min<std::size_t>(window.available(), UINT_MAX);
        for (std::size_t i = 0; i < n; ++i) sum += window.data()[i];
        crc = crc32(crc, window.data(), static_cast<uInt>(n));
        window.advance(n);
    }
    return {static_cast<std::uint8_t>(sum), static_cast<std::uint16_t>(sum),
            static_cast<std::uint32_t>(crc)};
}

std::optional<ChecksumRefusal> insertChecksum(Image& image, ChecksumKind kind, std::uint32_t at,
                                              std::uint32_t first, unsigned char fill,
                                              Origin origin) {
    const int n = checksumBytes(kind);
    if (at < first || std::uint64_t{at} + static_cast<std::uint64_t>(n) > kAddressSpace)
        return ChecksumRefusal{};
    std::optional<Span> occupied;
    for (WindowReader place(image, at, static_cast<std::uint64_t>(n), fill); !place.done();
         place.advance(1)) {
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
    for (int i = 0; i < n; ++i) {
        const int shift = 8 * (little ? i : n - 1 - i);
        bytes[i] = static_cast<unsigned char>(value >> shift);
    }
    // The fill there gives way: cut it out first, so that the checksum is no overlap.
    std::vector<Span> around;
    if (at > 0) around.push_back({0, at - 1});
    if (std::uint64_t{at} + static_cast<std::uint64_t>(n) < kAddressSpace)
        around.push_back({at + static_cast<std::uint32_t>(n), 0xFFFFFFFF});
    image.crop(around);
    image.put(at, bytes, static_cast<std::size_t>(n), origin);
    return std::nullopt;
}

std::vector<Difference> compareImages(const Image& a, const Image& b, std::uint32_t first,
                                      std::uint64_t size, unsigned char fill) {
    std::vector<Difference> differences;
    WindowReader x(a, first, size, fill), y(b, first, size, fill);
    while (!x.done()) {
        const std::size_t n = std::min(x.available(), y.available());
        for (std::size_t i = 0; i < n; ++i) {
            if (x.data()[i] == y.data()[i]) continue;
            const auto address = static_cast<std::uint32_t>(x.at() + i);
            if (!differences.empty() && std::uint64_t{differences.back().last} + 1 == address)
                differences.back().last = address;
            else
                differences.push_back({address, address});
        }
        x.advance(n);
        y.advance(n);
    }
    return differences;
}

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
