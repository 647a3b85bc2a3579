// SPDX-License-Identifier: MIT
#include "image/imagebuild.h"

#include "formats/hextext.h"
#include "image/memorysize.h"

#include <algorithm>
#include <memory>
#include <string>

namespace pelrec {
namespace {

// Calls keep(first, end) for each part of [first, end) that lies inside the
// crops (sorted and disjoint); the whole when there are none.
template <class Keep>
Result forEachKept(const std::vector<Span>& crops, std::uint64_t first, std::uint64_t end,
                   Keep keep) {
    if (crops.empty()) return keep(first, end);
    const auto from = std::lower_bound(crops.begin(), crops.end(), first,
                                       [](const Span& s, std::uint64_t a) { return s.last < a; });
    for (auto c = from; c != crops.end() && c->first < end; ++c) {
        const Result result = keep(std::max<std::uint64_t>(first, c->first),
                                   std::min<std::uint64_t>(end, std::uint64_t{c->last} + 1));
        if (result != kOk) return result;
    }
    return kOk;
}

// Why an address cannot go into the image.
enum class Outside { BelowBase, PastTop, StartBelowBase, StartPastTop, OffsetPastTop };

// what names the part (a record, a section); a binary's offsets need none.
Result addressError(const BuildOptions& options, std::size_t line, Outside why,
                    std::uint64_t address, std::string_view what = "record") {
    if (options.diagnostics == nullptr) return kAddressError;
    const std::string part(what);
    std::string text;
    switch (why) {
    case Outside::BelowBase:
        text = part + " at " + belowBaseText(address, options.base);
        break;
    case Outside::PastTop:
        text = part + " at " + hexText(address) + " runs past 0xFFFFFFFF";
        break;
    case Outside::StartBelowBase:
        text = "start address " + belowBaseText(address, options.base);
        break;
    case Outside::StartPastTop:
        text = "start address " + hexText(address) + " lies past 0xFFFFFFFF";
        break;
    case Outside::OffsetPastTop:
        text = "its bytes from offset " + hexText(address) + " on lie past 0xFFFFFFFF";
        break;
    }
    options.diagnostics->report({line, Severity::Error, Kind::Address, text});
    return kAddressError;
}

} // namespace

ImageBuilder::ImageBuilder(Image& image, BuildOptions options, unsigned unit)
    : image_(image), options_(std::move(options)), unit_(unit) {
    options_.crops = disjointSpans(options_.crops);
}

Result ImageBuilder::put(std::uint64_t address, const unsigned char* bytes, std::size_t n,
                         const Part& part) {
    if (n == 0) return kOk;
    // An address so high that its end passes 64 bits lies past 0xFFFFFFFF too.
    if (address > ~std::uint64_t{0} - n) return pastTop(address, part);
    const std::uint64_t base = options_.base;
    return forEachKept(
        options_.crops, address, address + n, [&](std::uint64_t first, std::uint64_t end) {
            if (first < base)
                return addressError(options_, part.line, Outside::BelowBase, first, part.what);
            if (end - base > kAddressSpace) return pastTop(first, part);
            if (!image_.put(static_cast<std::uint32_t>(first - base), bytes + (first - address),
                            memorySize(end - first), {options_.file, part.origin}))
                return pastTop(first, part);
            return kOk;
        });
}

Result ImageBuilder::pastTop(std::uint64_t address, const Part& part) const {
    return addressError(options_, part.line, Outside::PastTop, address, part.what);
}

Result ImageBuilder::startAt(std::uint64_t address, std::size_t line) {
    if (address < options_.base)
        return addressError(options_, line, Outside::StartBelowBase, address);
    if (address >= kAddressSpace)
        return addressError(options_, line, Outside::StartPastTop, address);
    start_ = static_cast<std::uint32_t>(address);
    return kOk;
}

Result ImageBuilder::take(const IntelRecord& record) {
    switch (record.type) {
    case kIntelData: {
        const auto n = static_cast<std::size_t>(record.pairs);
        decodePairs(record.data, n, bytes_);
        // The reader took the base off; the crop looks at the input's own
        // address. A record that runs past its 64 KiB segment goes on at the
        // segment's start, as the 8086 and the file format's own definition
        // place it (SBA + (offset + index) mod 64K).
        if (unit_ != 1) return takeUnits(record, n);
        const auto before = static_cast<std::size_t>(record.bytesBeforeWrap());
        const Result result = put(record.start + options_.base, bytes_, before, record.line);
        if (result != kOk || before == n) return result;
        wrapped_ = true;
        return put(record.segmentStart() + options_.base, bytes_ + before, n - before, record.line);
    }
    case kIntelSegmentStart:
    case kIntelLinearStart: {
        if (record.pairs < 4) return kOk; // too short to say
        std::uint64_t value = record.value(4);
        if (record.type == kIntelSegmentStart) value = (value >> 16) * 16 + (value & 0xFFFF);
        return startAt(value * unit_, record.line);
    }
    default:
        return kOk;
    }
}

Result ImageBuilder::take(const SRecord& record) {
    // A terminator always carries an address; 0 is what one without a start
    // address carries.
    if (record.isTerminator())
        return record.addressed && record.address != 0
                   ? startAt(static_cast<std::uint64_t>(record.address) * unit_, record.line)
                   : kOk;
    if (!record.isData()) return kOk;
    const auto n = static_cast<std::size_t>(record.pairs);
    decodePairs(record.data, n, bytes_);
    if (unit_ != 1)
        return put(static_cast<std::uint64_t>(record.address) * unit_, bytes_, n, record.line);
    return put(record.address + options_.base, bytes_, n, record.line);
}

// A record of an input whose addresses count units: its 16-bit offset wraps
// after 0x10000 units in a segment, not bytes.
Result ImageBuilder::takeUnits(const IntelRecord& record, std::size_t n) {
    const std::uint64_t unit = unit_;
    std::size_t before = n;
    if (record.segmented)
        before = static_cast<std::size_t>(std::min<std::uint64_t>(
            n, (0x10000 - static_cast<std::uint64_t>(record.address)) * unit));
    const Result result = put(record.start * unit, bytes_, before, record.line);
    if (result != kOk || before == n) return result;
    wrapped_ = true;
    return put(record.segmentStart() * unit, bytes_ + before, n - before, record.line);
}

Result ImageBuilder::finish() {
    if (start_ && !image_.start()) image_.setStart(*start_ - options_.base);
    return kOk;
}

namespace {

// Refuses, before reading, a binary input whose size puts a byte the crop
// keeps past 0xFFFFFFFF. A stream whose size is not known is checked as it
// is read.
Result checkBinarySize(std::uint64_t size, const std::vector<Span>& crops,
                       const BuildOptions& options) {
    return forEachKept(crops, 0, size, [&](std::uint64_t first, std::uint64_t end) {
        if (end + options.base <= kAddressSpace) return kOk;
        const std::uint64_t past = std::max(first, kAddressSpace - options.base);
        return addressError(options, 0, Outside::OffsetPastTop, past);
    });
}

} // namespace

Result buildFromBinary(Image& image, InFile& in, const BuildOptions& options) {
    const std::vector<Span> crops = disjointSpans(options.crops);
    if (const Result sized = checkBinarySize(in.size(), crops, options); sized != kOk) return sized;
    // Past the crop's last byte nothing more is kept.
    const std::uint64_t stop =
        crops.empty() ? ~std::uint64_t{0} : std::uint64_t{crops.back().last} + 1;
    const std::unique_ptr<unsigned char[]> block(new unsigned char[kBlockSize]);
    std::uint64_t offset = 0;
    for (std::size_t n;
         offset < stop && (n = in.read(reinterpret_cast<char*>(block.get()), kBlockSize)) != 0;
         offset += n) {
        // The crop takes offsets in the file; the base moves what it keeps.
        const Result result =
            forEachKept(crops, offset, offset + n, [&](std::uint64_t first, std::uint64_t end) {
                if (end + options.base > kAddressSpace)
                    return addressError(options, 0, Outside::OffsetPastTop,
                                        std::max(first, kAddressSpace - options.base));
                image.put(static_cast<std::uint32_t>(first + options.base),
                          block.get() + (first - offset), memorySize(end - first),
                          {options.file, 0});
                return kOk;
            });
        if (result != kOk) return result;
    }
    return in.failed() ? kFileError : kOk;
}

} // namespace pelrec
