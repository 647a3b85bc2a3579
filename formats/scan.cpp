// SPDX-License-Identifier: MIT
#include "formats/scan.h"

#include "formats/intelhex.h"
#include "formats/srecord.h"

#include <algorithm>
#include <memory>

namespace pelrec {
namespace {

// Counts each damaged line and passes it on.
class Tally : public Diagnostics {
  public:
    Tally(Summary& summary, Diagnostics* next) : summary_(summary), next_(next) {}

    void report(const Diagnostic& diagnostic) override {
        switch (diagnostic.kind) {
        case Kind::NotARecord:
            ++summary_.skipped;
            break;
        case Kind::ShortRecord:
            ++summary_.shortRecords;
            break;
        case Kind::Checksum:
            ++summary_.checksums;
            break;
        case Kind::LineEnd:
        case Kind::AfterEnd:
        case Kind::AfterSum:
        case Kind::Address:
        case Kind::Size:
        case Kind::Content:
            break;
        }
        if (next_ != nullptr) next_->report(diagnostic);
    }

  private:
    Summary& summary_;
    Diagnostics* next_;
};

// Data usually comes in order, so a record mostly extends the range before it;
// the rest are sorted and merged at the end.
class Ranges {
  public:
    void add(std::uint64_t first, std::uint64_t bytes) {
        if (bytes == 0) return;
        const std::uint64_t last = first + bytes - 1;
        if (!ranges_.empty() && first >= ranges_.back().first && first <= ranges_.back().last + 1) {
            ranges_.back().last = std::max(ranges_.back().last, last);
            return;
        }
        ranges_.push_back({first, last});
    }

    void finish(Summary& summary) {
        std::sort(ranges_.begin(), ranges_.end(),
                  [](const DataRange& a, const DataRange& b) { return a.first < b.first; });
        for (const DataRange& range : ranges_) {
            if (!summary.ranges.empty() && range.first <= summary.ranges.back().last + 1)
                summary.ranges.back().last = std::max(summary.ranges.back().last, range.last);
            else
                summary.ranges.push_back(range);
        }
        for (const DataRange& range : summary.ranges) summary.total += range.bytes();
    }

  private:
    std::vector<DataRange> ranges_;
};

// Takes the records of either text format: counts them by type and keeps the
// addresses of their data.
class Scanner {
  public:
    explicit Scanner(Summary& summary) : summary_(summary) {}

    Result start() { return kOk; }
    Result take(const IntelRecord& record) {
        summary_.count(record.type);
        ++summary_.read;
        if (record.type == kIntelData) {
            const int before = record.bytesBeforeWrap();
            ranges_.add(record.start, static_cast<std::uint64_t>(before));
            ranges_.add(record.segmentStart(), static_cast<std::uint64_t>(record.pairs - before));
        }
        if ((record.type == kIntelSegmentStart || record.type == kIntelLinearStart) &&
            record.pairs >= 4) {
            const std::uint64_t value = record.value(4);
            summary_.start =
                record.type == kIntelLinearStart ? value : (value >> 16) * 16 + (value & 0xFFFF);
        }
        return kOk;
    }
    Result take(const SRecord& record) {
        summary_.count(record.code); // each letter apart: all of them read as type 9 and up
        if (record.known()) ++summary_.read;
        if (record.isData()) ranges_.add(record.address, static_cast<std::uint64_t>(record.pairs));
        if (record.isTerminator() && record.addressed && record.address != 0)
            summary_.start = record.address;
        return kOk;
    }
    Result finish() {
        ranges_.finish(summary_);
        return kOk;
    }

  private:
    Summary& summary_;
    Ranges ranges_;
};

// A binary input's length: as its file tells, else (a stream, a kernel file)
// counted by reading it to its end.
std::uint64_t lengthOf(InFile& in) {
    if (in.size() != 0) return in.size();
    constexpr std::size_t kBlock = 1 << 16;
    const std::unique_ptr<char[]> block(new char[kBlock]);
    std::uint64_t length = 0;
    for (std::size_t got = 0; (got = in.read(block.get(), kBlock)) != 0;) length += got;
    return length;
}

template <class Reader> void scanRecords(InFile& in, Diagnostics& sink, Summary& summary) {
    Reader reader(in, typename Reader::Decoder(), &sink);
    Scanner scanner(summary);
    readInto(reader, scanner);
}

} // namespace

void Summary::count(int type) {
    auto at = std::lower_bound(records.begin(), records.end(), type,
                               [](const RecordCount& r, int t) { return r.type < t; });
    if (at == records.end() || at->type != type) at = records.insert(at, {type, 0});
    ++at->count;
}

Summary scan(InFile& in, Format format, Diagnostics* sink) {
    Summary summary;
    Tally tally(summary, sink);
    switch (format) {
    case Format::Binary: {
        Ranges ranges;
        ranges.add(0, lengthOf(in));
        ranges.finish(summary);
        break;
    }
    case Format::Intel:
        scanRecords<IntelReader>(in, tally, summary);
        break;
    case Format::Motorola:
        scanRecords<SRecordReader>(in, tally, summary);
        break;
    case Format::Elf: // not records: the command reads it into an image
        break;
    }
    return summary;
}

} // namespace pelrec
