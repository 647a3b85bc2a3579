// Intel HEX to a binary image exactly as large as the ROM, 0xFF where no record
// wrote.
#include "frame.h"
#include "intelhex.h"
#include "pelrec.h"
#include "romsize.h"

#include <algorithm>
#include <vector>

namespace pelrec {
namespace {

Result convertHexToBinary(InFile& in, OutFile& out, std::uint32_t rom) {
    std::vector<unsigned char> image(kMaxRom, 0xFF);
    IntelReader reader(in);
    IntelRecord record;
    while (reader.next(record)) {
        if (record.start > rom) return kAddressError; // a record may start right at the end
        if (record.type != kIntelData) continue;
        // Bytes past the 1 MiB image have nowhere to go; those past rom are never
        // written out either.
        const std::uint32_t stored = std::min<std::uint32_t>(
            static_cast<std::uint32_t>(record.pairs), kMaxRom - record.start);
        const char* pair = record.data;
        unsigned char* byte = image.data() + record.start;
        for (unsigned char* end = byte + stored; byte != end; pair += 2)
            *byte++ = static_cast<unsigned char>(hexbyte(pair[0], pair[1]));
    }
    if (in.failed()) return kFileError;
    out.write(reinterpret_cast<const char*>(image.data()), rom);
    return kOk;
}

} // namespace
} // namespace pelrec

extern "C" int h2b(const char* input, const char* output, const char* romsizeText) {
    using namespace pelrec;
    return runConversion(input, InputMode::Text, output, OutputMode::Binary,
                         [romsizeText](InFile& in, OutFile& out) {
                             return convertHexToBinary(in, out, romsize(romsizeText));
                         });
}
