// SPDX-License-Identifier: MIT
// Binary image to Intel HEX: 32-byte records from address 0, an extended segment
// record at every 64 KiB boundary that more data follows.
#include "convert.h"
#include "frame.h"
#include "intelhex.h"
#include "pelrec.h"
#include "romsize.h"

#include <algorithm>
#include <memory>
#include <string>

namespace pelrec {
namespace {

constexpr int kRecordBytes = 32;
constexpr std::uint32_t kSegmentBytes = 0x10000;

class BinaryToHex {
  public:
    BinaryToHex(InFile& in, OutFile& out, std::uint32_t rom, const Options& options)
        : in_(in), writer_(out), rom_(rom), options_(options), block_(new char[kBlock]) {}

    Result run() {
        const std::uint64_t size = in_.size();
        if (size > rom_) {
            if (options_.diagnostics != nullptr)
                options_.diagnostics->report(0, std::to_string(size) + " bytes do not fit the " +
                                                    std::to_string(rom_ / 1024) + " KiB ROM");
            return kSizeError;
        }
        writer_.segment(0);
        for (std::uint64_t offset = 0; offset < size; offset += kBlock) {
            const std::size_t wanted =
                static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, size - offset));
            if (!readBlock(wanted)) return kFileError; // shorter than when it was opened
            writeRecords(offset, wanted, size);
        }
        // Nor may it be longer: a file of the kernel's may report 0 and read more.
        if (in_.read(block_.get(), 1) != 0) return kFileError;
        writer_.endOfFile();
        return kOk;
    }

  private:
    static constexpr std::size_t kBlock = kRecordBytes * 2048;

    bool readBlock(std::size_t wanted) {
        for (std::size_t got = 0; got < wanted;) {
            const std::size_t n = in_.read(block_.get() + got, wanted - got);
            if (n == 0) return false;
            got += n;
        }
        return true;
    }

    // The records of the n bytes read at offset, of an input of size bytes.
    void writeRecords(std::uint64_t offset, std::size_t n, std::uint64_t size) {
        for (std::size_t i = 0; i < n; i += kRecordBytes, offset += kRecordBytes) {
            if (offset > 0 && offset % kSegmentBytes == 0)
                writer_.segment(static_cast<unsigned>(offset / kSegmentBytes) * 0x1000);
            const int count =
                static_cast<int>(std::min<std::uint64_t>(kRecordBytes, size - offset));
            writer_.begin(count, static_cast<unsigned>(offset % kSegmentBytes), kIntelData);
            writer_.bytes(reinterpret_cast<const unsigned char*>(block_.get() + i), count);
            writer_.end();
        }
    }

    InFile& in_;
    IntelWriter writer_;
    std::uint32_t rom_;
    Options options_;
    std::unique_ptr<char[]> block_; // on the heap: a caller's thread may have a small stack
};

} // namespace

Result binaryToHex(InFile& in, OutFile& out, std::uint32_t rom, const Options& options) {
    return BinaryToHex(in, out, rom, options).run();
}

} // namespace pelrec

extern "C" int b2h(const char* input, const char* output, const char* romsizeText) {
    using namespace pelrec;
    return runConversion<BinaryToHex>(input, InputMode::Binary, output, OutputMode::Text,
                                      romsize(romsizeText), Options{});
}
