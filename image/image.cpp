// SPDX-License-Identifier: MIT
#include "image/image.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace pelrec {

// Copies all but ranges_, whose data pointers point into the other image's pool. Setting
// rangesKnown_ false makes the next settle build them over this image's own pool.
Image& Image::operator=(const Image& other) {
    if (this == &other) return *this;
    overlap_ = other.overlap_;
    start_ = other.start_;
    pool_ = other.pool_;
    pieces_ = other.pieces_;
    conflicts_ = other.conflicts_;
    ranges_.clear();
    sorted_ = other.sorted_;
    rangesKnown_ = false;
    end_ = other.end_;
    return *this;
}

// Appends the bytes to the pool, so pool order is put order, and records them as a piece. n of 0
// records nothing. The call fails only where address + n passes kAddressSpace; the sum is taken in
// 64 bits so it cannot wrap.
bool Image::put(std::uint32_t address, const unsigned char* data, std::size_t n, Origin origin) {
    if (n == 0) return true;
    if (address + std::uint64_t{n} > kAddressSpace) return false;
    const auto last = static_cast<std::uint32_t>(address + (n - 1));
    // A piece that starts below the current end may overlap another or come out of order, so the
    // next settle must resolve. A piece that starts at or past end_ keeps the pieces sorted and
    // disjoint.
    if (address < end_) sorted_ = false;
    end_ = std::max(end_, std::uint64_t{last} + 1);
    pieces_.push_back({address, last, pool_.size(), origin});
    pool_.insert(pool_.end(), data, data + n);
    rangesKnown_ = false;
    return true;
}

// Whether piece a's bytes stand over piece b's: inside one input the later, else
// as the policy says.
bool Image::wins(const Piece& a, const Piece& b) const {
    // Pieces of one file compare by pool offset, and the later put wins. After a compaction,
    // settled pieces keep offsets below every new put, so new bytes still count as later.
    if (a.origin.file == b.origin.file) return a.at > b.at;
    const bool laterInput = a.origin.file > b.origin.file;
    return overlap_ == Overlap::Last ? laterInput : !laterInput;
}

namespace {

// A difference found between the winner and a loser over one stretch; the
// stretches of one pair are joined afterwards.
struct RawConflict {
    std::size_t later, earlier; // indices into the sorted pieces
    std::uint32_t first, last;
};

} // namespace

// Sweeps the pieces in address order. At every address the active piece that
// wins gives the byte; each stretch ends where the winner ends or another piece
// starts. Losers are compared with the winner there.
void Image::resolveOverlaps() const {
    std::stable_sort(pieces_.begin(), pieces_.end(),
                     [](const Piece& a, const Piece& b) { return a.first < b.first; });
    LargeBuffer<Piece> settled;
    std::vector<RawConflict> raw;
    std::vector<std::size_t> active;
    std::size_t next = 0;
    std::uint64_t at = 0;
    while (next < pieces_.size() || !active.empty()) {
        // at is the next address to settle. With nothing active it jumps to the next piece, so
        // gaps cost no steps.
        if (active.empty()) at = pieces_[next].first;
        while (next < pieces_.size() && pieces_[next].first <= at) active.push_back(next++);
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [&](std::size_t i) { return pieces_[i].last < at; }),
                     active.end());
        if (active.empty()) continue;
        std::size_t top = active.front();
        for (std::size_t i : active)
            if (wins(pieces_[i], pieces_[top])) top = i;
        const Piece& winner = pieces_[top];
        std::uint64_t last = winner.last;
        // The stretch ends at the winner's end or just before the next piece starts, so a new
        // piece only enters at a stretch boundary. Take A at 0x00-0x0F (first input) and B at
        // 0x08-0x17 (second input) under Overlap::Last. The sweep gives 0x00-0x07 from A, then
        // 0x08-0x17 from B, and A is compared with B over 0x08-0x0F.
        if (next < pieces_.size()) last = std::min<std::uint64_t>(last, pieces_[next].first - 1);
        const auto from = static_cast<std::uint32_t>(at);
        // The settled piece points at the winner's bytes already in the pool; nothing is copied
        // until compact runs.
        settled.push_back({from, static_cast<std::uint32_t>(last),
                           winner.at + (from - winner.first), winner.origin});
        for (std::size_t i : active) {
            if (i == top) continue;
            const Piece& loser = pieces_[i];
            const std::uint64_t to = std::min<std::uint64_t>(last, loser.last);
            const unsigned char* w = pool_.data() + winner.at + (from - winner.first);
            const unsigned char* l = pool_.data() + loser.at + (from - loser.first);
            const std::size_t n = memorySize(to - at + 1);
            // Only the first and last differing bytes are kept, so one raw conflict covers
            // everything between them, agreeing bytes included.
            std::size_t d = 0;
            while (d < n && w[d] == l[d]) ++d;
            if (d == n) continue;
            std::size_t e = n - 1;
            while (w[e] == l[e]) --e;
            // Pool offset tells put order here, so the later bytes come first in the conflict
            // whichever side won.
            const bool winnerLater = winner.at > loser.at;
            raw.push_back({winnerLater ? top : i, winnerLater ? i : top,
                           static_cast<std::uint32_t>(from + d),
                           static_cast<std::uint32_t>(from + e)});
        }
        at = last + 1;
    }

    std::sort(raw.begin(), raw.end(), [](const RawConflict& a, const RawConflict& b) {
        return std::tie(a.later, a.earlier, a.first) < std::tie(b.later, b.earlier, b.first);
    });
    std::vector<std::pair<std::uint64_t, Conflict>> found; // by the later piece's put order
    // The raw conflicts of one pair of pieces become one conflict, from their lowest first to
    // their highest last.
    for (std::size_t i = 0; i < raw.size();) {
        std::size_t j = i;
        std::uint32_t last = raw[i].last;
        while (j < raw.size() && raw[j].later == raw[i].later && raw[j].earlier == raw[i].earlier)
            last = std::max(last, raw[j++].last);
        const Piece& later = pieces_[raw[i].later];
        found.push_back(
            {later.at, {raw[i].first, last, later.origin, pieces_[raw[i].earlier].origin}});
        i = j;
    }
    // Conflicts are ordered by when the later piece was put, then by address. conflicts_ is
    // appended to, so the conflicts of earlier settles stay.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first, a.second.first) < std::tie(b.first, b.second.first);
    });
    for (const auto& f : found) conflicts_.push_back(f.second);
    pieces_ = std::move(settled);
    compact();
}

// Lays the pool out in address order, so that every run of adjacent pieces is
// one stretch of memory, and drops the bytes no piece uses any more.
void Image::compact() const {
    LargeBuffer<unsigned char> pool;
    std::uint64_t size = 0;
    for (const Piece& p : pieces_) size += std::uint64_t{p.last} - p.first + 1;
    pool.reserve(memorySize(size));
    for (Piece& p : pieces_) {
        const auto* from = pool_.data() + p.at;
        p.at = pool.size();
        pool.insert(pool.end(), from, from + (std::uint64_t{p.last} - p.first + 1));
    }
    pool_ = std::move(pool);
}

void Image::collectRanges() const {
    ranges_.clear();
    // A Range is one pointer and two bounds, so adjacent pieces can share one only if their bytes
    // follow each other in the pool. Where any pair does not, the pool is compacted first.
    for (std::size_t i = 1; i < pieces_.size(); ++i) {
        const Piece& a = pieces_[i - 1];
        const Piece& b = pieces_[i];
        const bool adjacent = std::uint64_t{a.last} + 1 == b.first;
        if (adjacent && a.at + (std::uint64_t{a.last} - a.first + 1) != b.at) {
            compact();
            break;
        }
    }
    for (const Piece& p : pieces_) {
        if (!ranges_.empty() && std::uint64_t{ranges_.back().last} + 1 == p.first)
            ranges_.back().last = p.last;
        else
            ranges_.push_back({p.first, p.last, pool_.data() + p.at});
    }
    rangesKnown_ = true;
}

// Work is lazy: overlaps are resolved only after a put that may have broken the order, and ranges
// are rebuilt only after something changed them.
void Image::settle() const {
    if (!sorted_) {
        resolveOverlaps();
        sorted_ = true;
        rangesKnown_ = false;
    }
    if (!rangesKnown_) collectRanges();
}

const std::vector<Range>& Image::ranges() const {
    settle();
    return ranges_;
}

const std::vector<Conflict>& Image::conflicts() const {
    settle();
    return conflicts_;
}

std::optional<Origin> Image::originOf(std::uint32_t address) const {
    settle();
    // The last piece that starts at or below address is the only one that can hold it, since
    // settled pieces are sorted and disjoint.
    const auto it = std::upper_bound(pieces_.begin(), pieces_.end(), address,
                                     [](std::uint32_t a, const Piece& p) { return a < p.first; });
    if (it == pieces_.begin() || std::prev(it)->last < address) return std::nullopt;
    return std::prev(it)->origin;
}

// Sorts the spans, drops empty ones (first above last), and joins those that overlap or touch:
// [0,9], [10,19] and [15,30] give [0,30]. The touch test is in 64 bits, so a span ending at
// 0xFFFFFFFF does not wrap.
std::vector<Span> disjointSpans(std::vector<Span> spans) {
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.first < b.first; });
    std::vector<Span> disjoint;
    for (const Span& s : spans) {
        if (s.first > s.last) continue;
        if (!disjoint.empty() && s.first <= std::uint64_t{disjoint.back().last} + 1)
            disjoint.back().last = std::max(disjoint.back().last, s.last);
        else
            disjoint.push_back(s);
    }
    return disjoint;
}

void Image::crop(const std::vector<Span>& spans) {
    settle();
    const std::vector<Span> keep = disjointSpans(spans);
    LargeBuffer<Piece> kept;
    std::size_t s = 0;
    // s skips the spans that end before the piece. From there, every span that begins before the
    // piece ends gives a clipped copy. s does not move within a piece, since one span may reach
    // into the next piece. Clipped pieces keep their pool offsets, so no bytes move. An empty span
    // list keeps nothing.
    for (const Piece& p : pieces_) {
        while (s < keep.size() && keep[s].last < p.first) ++s;
        for (std::size_t k = s; k < keep.size() && keep[k].first <= p.last; ++k) {
            const std::uint32_t first = std::max(p.first, keep[k].first);
            const std::uint32_t last = std::min(p.last, keep[k].last);
            kept.push_back({first, last, p.at + (first - p.first), p.origin});
        }
    }
    pieces_ = std::move(kept);
    end_ = pieces_.empty() ? 0 : std::uint64_t{pieces_.back().last} + 1;
    rangesKnown_ = false;
}

bool Image::offset(std::int64_t delta) {
    settle();
    const auto moves = [&](std::uint32_t address) {
        const std::int64_t moved = std::int64_t{address} + delta;
        return moved >= 0 && moved < static_cast<std::int64_t>(kAddressSpace);
    };
    // Pieces are sorted, so checking the lowest and highest addresses covers them all, and the
    // start must also stay in range. Nothing changes unless every check passes: a piece at 0x800
    // moved by -0x1000 fails.
    if (!pieces_.empty() && (!moves(pieces_.front().first) || !moves(pieces_.back().last)))
        return false;
    if (start_ && !moves(*start_)) return false;
    const auto move = [&](std::uint32_t address) {
        return static_cast<std::uint32_t>(std::int64_t{address} + delta);
    };
    for (Piece& p : pieces_) {
        p.first = move(p.first);
        p.last = move(p.last);
    }
    // Conflicts move with the bytes, so they still name the addresses that now hold them.
    for (Conflict& c : conflicts_) {
        c.first = move(c.first);
        c.last = move(c.last);
    }
    if (start_) start_ = move(*start_);
    end_ = pieces_.empty() ? 0 : std::uint64_t{pieces_.back().last} + 1;
    rangesKnown_ = false;
    return true;
}

// The fill block is one kBlockSize buffer, handed out as often as the gaps need it.
WindowReader::WindowReader(const Image& image, std::uint32_t first, std::uint64_t size,
                           unsigned char fill)
    : ranges_(image.ranges()), at_(first), end_(first + size), fills_(kBlockSize, fill) {
    look();
}

void WindowReader::advance(std::size_t n) {
    at_ += n;
    look();
}

// Finds the stretch at at_: the range that holds it, or fill up to the next one.
void WindowReader::look() {
    while (range_ < ranges_.size() && ranges_[range_].last < at_) ++range_;
    if (at_ == end_) {
        available_ = 0;
        return;
    }
    // Inside a range: its bytes up to the range's end or the window's end, whichever comes first.
    if (range_ < ranges_.size() && ranges_[range_].first <= at_) {
        const Range& r = ranges_[range_];
        data_ = r.data + (at_ - r.first);
        available_ = memorySize(std::min<std::uint64_t>(end_, std::uint64_t{r.last} + 1) - at_);
        return;
    }
    // Outside every range: fill up to the next range or the window's end, at most one block at a
    // time. For a range at 0x100-0x1FF in a window 0x000-0x2FF, this gives fill to 0x100, the
    // range's 0x100 bytes, then fill to 0x300.
    std::uint64_t stop = end_;
    if (range_ < ranges_.size()) stop = std::min<std::uint64_t>(stop, ranges_[range_].first);
    data_ = fills_.data();
    available_ = static_cast<std::size_t>(std::min<std::uint64_t>(stop - at_, kBlockSize));
}

std::optional<Span> extent(const Image& image) {
    const auto& ranges = image.ranges();
    if (ranges.empty()) return std::nullopt;
    return Span{ranges.front().first, ranges.back().last};
}

std::uint64_t spanBytes(const Image& image) {
    const auto e = extent(image);
    // Inclusive and in 64 bits, so a span 0-0xFFFFFFFF gives 0x100000000; an empty image gives 0.
    return e ? std::uint64_t{e->last} - e->first + 1 : 0;
}

} // namespace pelrec
