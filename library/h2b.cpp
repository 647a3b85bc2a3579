// SPDX-License-Identifier: MIT
// Intel HEX to a binary image exactly as large as the ROM, 0xFF where no record
// wrote.
#include "convert.h"
#include "frame.h"
#include "intelhex.h"
#include "pelrec.h"
#include "romsize.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace pelrec {
namespace {

// The image, 0xFF throughout, made before the output is emptied. A large image
// goes in one huge page where the system offers them: in small pages 1 MiB
// costs 256 page faults, which on a virtual machine can take longer than the
// whole conversion. Below 512 KiB the faults cost no more than mapping the huge
// page does, which also takes 4 MiB of address space and 2 MiB of memory, so
// smaller images get a plain allocation, as does any image when no huge page
// can be mapped.
class Image {
  public:
    explicit Image(std::uint32_t bytes) : huge_(bytes >= kHugeFrom ? mapHugePage() : nullptr) {
        if (huge_ == nullptr) plain_.reset(new unsigned char[bytes]);
        std::memset(data(), 0xFF, bytes);
        // AddressSanitizer sees the end of a plain allocation by itself; in the
        // huge page it is told.
        if (huge_ != nullptr) ASAN_POISON_MEMORY_REGION(huge_ + bytes, kHugePage - bytes);
    }
    ~Image() {
        if (huge_ == nullptr) return;
        ASAN_UNPOISON_MEMORY_REGION(huge_, kHugePage);
        ::munmap(huge_, kHugePage);
    }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    unsigned char* data() { return huge_ != nullptr ? huge_ : plain_.get(); }

  private:
    static constexpr std::uintptr_t kHugePage = 2 << 20;
    static_assert(kMaxRom <= kHugePage, "every image fits the one page");
    // The smallest image for which the huge page measurably pays.
    static constexpr std::uint32_t kHugeFrom = kMaxRom / 2;

    // One aligned huge page, or nullptr if none can be mapped.
    static unsigned char* mapHugePage() {
        void* mapped = ::mmap(nullptr, 2 * kHugePage, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) return nullptr;
        // Keep one aligned huge page of the two mapped, and give back the rest.
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
        if (aligned != start) ::munmap(mapped, aligned - start);
        ::munmap(reinterpret_cast<void*>(aligned + kHugePage), start + kHugePage - aligned);
        auto* page = reinterpret_cast<unsigned char*>(aligned);
        ::madvise(page, kHugePage, MADV_HUGEPAGE); // only a hint
        return page;
    }

    unsigned char* huge_;
    std::unique_ptr<unsigned char[]> plain_;
};

class HexToBinary {
  public:
    HexToBinary(InFile& in, OutFile& out, std::uint32_t rom, const Options& options)
        : in_(in), out_(out), rom_(rom), options_(options), image_(rom_),
          reader_(in, options.base, nullptr) {}

    Result run() {
        IntelRecord record;
        while (reader_.next(record)) {
            if (record.start > rom_) { // a record may start right at the end
                reportAddressError(options_, record.line, record.start + options_.base, rom_);
                return kAddressError;
            }
            if (record.type != kIntelData) continue;
            const auto start = static_cast<std::uint32_t>(record.start);
            // Bytes past the ROM's end are never written out, so none is stored.
            const std::uint32_t stored =
                std::min<std::uint32_t>(static_cast<std::uint32_t>(record.pairs), rom_ - start);
            decodePairs(record.data, stored, image_.data() + start);
        }
        if (in_.failed()) return kFileError;
        out_.write(reinterpret_cast<const char*>(image_.data()), rom_);
        return kOk;
    }

  private:
    InFile& in_;
    OutFile& out_;
    std::uint32_t rom_;
    Options options_;
    Image image_;
    IntelReader reader_;
};

} // namespace

Result hexToBinary(InFile& in, OutFile& out, std::uint32_t rom, const Options& options) {
    return HexToBinary(in, out, rom, options).run();
}

} // namespace pelrec

extern "C" int h2b(const char* input, const char* output, const char* romsizeText) {
    using namespace pelrec;
    return runConversion<HexToBinary>(input, InputMode::Text, output, OutputMode::Binary,
                                      romsize(romsizeText), Options{});
}
