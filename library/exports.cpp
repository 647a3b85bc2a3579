// SPDX-License-Identifier: MIT
// The four exports: each conversion run over its files in the frame (frame.h),
// in the modes of its two formats, with no options and no
// diagnostics.
#include "library/convert.h"
#include "library/frame.h"
#include "library/romsize.h"
#include "pelrec.h"

namespace pelrec {
namespace {

// A conversion with the reader of its input, both made before the output is
// emptied; make(in, out) makes the conversion.
template <class Conversion> class Job {
  public:
    template <class Make>
    Job(InFile& in, OutFile& out, const Make& make) : reader_(in), conversion_(make(in, out)) {}
    Result run() { return readInto(reader_, conversion_); }

  private:
    typename Conversion::Reader reader_;
    Conversion conversion_;
};

template <class Conversion, class Make>
int runExport(const char* input, const char* output, const Make& make) noexcept {
    return runConversion<Job<Conversion>>(input, readMode(Conversion::kFrom), output,
                                          writeMode(Conversion::kTo), make);
}

} // namespace
} // namespace pelrec

using namespace pelrec;

extern "C" int b2h(const char* input, const char* output, const char* romsizeText) {
    const std::uint32_t rom = romsize(romsizeText);
    return runExport<BinaryToHex>(input, output, [rom](InFile& in, OutFile& out) {
        return BinaryToHex(out, in.size(), rom, Options{});
    });
}

extern "C" int h2b(const char* input, const char* output, const char* romsizeText) {
    const std::uint32_t rom = romsize(romsizeText);
    return runExport<HexToBinary>(
        input, output, [rom](InFile&, OutFile& out) { return HexToBinary(out, rom, Options{}); });
}

extern "C" int m2h(const char* input, const char* output) {
    return runExport<MotorolaToHex>(
        input, output, [](InFile&, OutFile& out) { return MotorolaToHex(out, Options{}); });
}

extern "C" int h2m(const char* input, const char* output) {
    return runExport<HexToMotorola>(
        input, output, [](InFile&, OutFile& out) { return HexToMotorola(out, Options{}); });
}
