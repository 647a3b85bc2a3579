// SPDX-License-Identifier: MIT
#include "scan.h"

#include "intelhex.h"
#include "srecord.h"

#include <algorithm>

namespace pelrec {
namespace {

// Counts each fault and passes it on.
class Tally : public DamageSink {
  public:
    // next may be null, in which case faults are only counted.
    Tally(Summary& summary, DamageSink* next) : summary_(summary), next_(next) {}

    void damaged(const Damage& damage) override {
        switch (damage.fault) {
        case Fault::NotARecord:
            ++summary_.skipped;
            break;
        case Fault::ShortRecord:
            ++summary_.shortRecords;
            break;
        case Fault::Checksum:
            ++summary_.checksums;
            break;
        }
        // Each fault is counted first, then forwarded, so the caller's sink sees the same faults
        // the summary counts.
        if (next_ != nullptr) next_->damaged(damage);
    }

  private:
    Summary& summary_;
    DamageSink* next_;
};

// Data usually comes in order, so a record mostly extends the range before it;
// the rest are sorted and merged at the end.
class Ranges {
  public:
    void add(std::uint64_t first, std::uint64_t bytes) {
        // An empty record adds nothing; without this check, first + 0 - 1 would end the range
        // before it starts.
        if (bytes == 0) return;
        const std::uint64_t last = first + bytes - 1;
        // A range that starts inside the last range, or right after it, extends it: for last
        // {0x100, 0x10F}, add(0x110, 16) gives {0x100, 0x11F}. A start below the last range's
        // start always pushes a new entry, which finish() merges later.
        if (!ranges_.empty() && first >= ranges_.back().first && first <= ranges_.back().last + 1) {
            ranges_.back().last = std::max(ranges_.back().last, last);
            return;
        }
        ranges_.push_back({first, last});
    }

    void finish(Summary& summary) {
        std::sort(ranges_.begin(), ranges_.end(),
                  [](const Range& a, const Range& b) { return a.first < b.first; });
        for (const Range& range : ranges_) {
            // After sorting by start, each range overlaps or touches the merged one before it or
            // opens a new one, so summary.ranges ends up sorted and disjoint.
            if (!summary.ranges.empty() && range.first <= summary.ranges.back().last + 1)
                summary.ranges.back().last = std::max(summary.ranges.back().last, range.last);
            else
                summary.ranges.push_back(range);
        }
        // Totals are summed over merged ranges, so bytes that several records cover count once.
        for (const Range& range : summary.ranges) summary.total += range.bytes();
    }

  private:
    std::vector<Range> ranges_;
};

void scanIntel(InFile& in, DamageSink& damage, Summary& summary, Ranges& ranges) {
    // The reader is given the tally, so every fault it reports reaches the summary's counters.
    IntelReader reader(in, 0, &damage);
    IntelRecord record;
    while (reader.next(record)) {
        // Every record type is counted, but only data records add address ranges.
        summary.count(record.type);
        if (record.type == kIntelData)
            ranges.add(record.start, static_cast<std::uint64_t>(record.pairs));
    }
}

void scanMotorola(InFile& in, DamageSink& damage, Summary& summary, Ranges& ranges) {
    SRecordReader reader(in, 0, &damage);
    SRecord record;
    while (reader.next(record)) {
        summary.count(record.type);
        if (record.isData()) ranges.add(record.address, static_cast<std::uint64_t>(record.pairs));
    }
}

} // namespace

// records stays sorted by type; lower_bound finds the slot, and an unseen type is inserted there
// with count 0 before the increment, e.g. types {0, 4} and count(1) give {0, 1, 4}.
void Summary::count(int type) {
    auto at = std::lower_bound(records.begin(), records.end(), type,
                               [](const RecordCount& r, int t) { return r.type < t; });
    if (at == records.end() || at->type != type) at = records.insert(at, {type, 0});
    ++at->count;
}

Summary scan(InFile& in, Format format, DamageSink* damage) {
    Summary summary;
    Tally tally(summary, damage);
    Ranges ranges;
    switch (format) {
    case Format::Binary:
        // A binary input is one range from address 0 over the whole file; an empty file gives no
        // range.
        ranges.add(0, in.size());
        break;
    case Format::Intel:
        scanIntel(in, tally, summary, ranges);
        break;
    case Format::Motorola:
        scanMotorola(in, tally, summary, ranges);
        break;
    }
    // finish() must run once, after every add(), because it sorts, merges and totals.
    ranges.finish(summary);
    return summary;
}

} // namespace pelrec
