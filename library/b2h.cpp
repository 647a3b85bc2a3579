// Binary image to Intel HEX: 32-byte records from address 0, an extended segment
// record at every 64 KiB boundary that more data follows.
#include "frame.h"
#include "intelhex.h"
#include "pelrec.h"
#include "romsize.h"

#include <algorithm>

namespace pelrec {
namespace {

constexpr int kRecordBytes = 32;
constexpr std::uint32_t kSegmentBytes = 0x10000;

Result convertBinaryToHex(InFile& in, OutFile& out, std::uint64_t size, std::uint32_t rom) {
    if (size > rom) return kSizeError;

    IntelWriter writer(out);
    writer.segment(0);
    static constexpr std::size_t kBlock = kRecordBytes * 2048;
    char block[kBlock];
    std::uint64_t offset = 0;
    while (offset < size) {
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, size - offset));
        std::size_t got = 0;
        while (got < wanted) {
            const std::size_t n = in.read(block + got, wanted - got);
            if (n == 0) return kFileError; // shorter than when it was opened
            got += n;
        }
        for (std::size_t i = 0; i < got; i += kRecordBytes, offset += kRecordBytes) {
            if (offset > 0 && offset % kSegmentBytes == 0)
                writer.segment(static_cast<unsigned>(offset / kSegmentBytes) * 0x1000);
            const int count =
                static_cast<int>(std::min<std::uint64_t>(kRecordBytes, size - offset));
            writer.begin(count, static_cast<unsigned>(offset % kSegmentBytes), kIntelData);
            const unsigned char* bytes = reinterpret_cast<const unsigned char*>(block + i);
            writer.bytes(bytes, count);
            writer.end();
        }
    }
    writer.endOfFile();
    return kOk;
}

} // namespace
} // namespace pelrec

extern "C" int b2h(const char* input, const char* output, const char* romsizeText) {
    using namespace pelrec;
    return runConversion(input, InputMode::Binary, output, OutputMode::Text,
                         [romsizeText](InFile& in, OutFile& out) {
                             return convertBinaryToHex(in, out, in.size(), romsize(romsizeText));
                         });
}
