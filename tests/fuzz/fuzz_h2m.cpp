// SPDX-License-Identifier: MIT
// h2m on any bytes, in both cases of their letters: it finishes or reports an
// address error, and writes only whole S2 and S8 lines of upper-case hex ended by
// LF alone.
#include "harness.h"
#include "pelrec.h"

using namespace pelrec::fuzzing;

namespace {

bool isUpperHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

bool onlyS2AndS8Lines(std::string_view text) {
    for (std::size_t line = 0; line < text.size();) {
        const std::size_t lf = text.find('\n', line);
        if (lf == std::string::npos) return false;
        if (text.compare(line, 2, "S2") != 0 && text.compare(line, 2, "S8") != 0) return false;
        for (std::size_t i = line + 2; i < lf; ++i)
            if (!isUpperHex(text[i])) return false;
        line = lf + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Outcome motorola = Scratch::get().runInBothCases(h2m, data, size);
    require(oneOf(motorola.result, {PELREC_OK, PELREC_ADDRESS_ERROR}),
            "h2m gave a result other than 0 or 5");
    // An address error stops before the failing record, so the output still
    // holds whole lines only.
    require(onlyS2AndS8Lines(motorola.output), "h2m wrote something other than S2/S8 lines");
    return 0;
}
