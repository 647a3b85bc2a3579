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
#include <new>

namespace pelrec {
namespace {

// The image, 0xFF throughout, in one huge page where the system offers them: in
// small pages 1 MiB costs 256 page faults, which on a virtual machine can take
// longer than the whole conversion, and even 16 KiB costs no less.
class Image {
  public:
    explicit Image(std::uint32_t bytes) {
        void* mapped = ::mmap(nullptr, 2 * kHugePage, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        // Keep one aligned huge page of the two mapped, and give back the rest.
        const auto start = reinterpret_cast<std::uintptr_t>(mapped);
        const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
        if (aligned != start) ::munmap(mapped, aligned - start);
        ::munmap(reinterpret_cast<void*>(aligned + kHugePage), start + kHugePage - aligned);
        bytes_ = reinterpret_cast<unsigned char*>(aligned);
        ::madvise(bytes_, kHugePage, MADV_HUGEPAGE); // only a hint
        std::memset(bytes_, 0xFF, bytes);
        // So that AddressSanitizer still sees a write past the image.
        ASAN_POISON_MEMORY_REGION(bytes_ + bytes, kHugePage - bytes);
    }
    ~Image() {
        ASAN_UNPOISON_MEMORY_REGION(bytes_, kHugePage);
        ::munmap(bytes_, kHugePage);
    }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    unsigned char* data() { return bytes_; }

  private:
    static constexpr std::uintptr_t kHugePage = 2 << 20;
    static_assert(kMaxRom <= kHugePage, "every image fits the one page");
    unsigned char* bytes_;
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
