// SPDX-License-Identifier: MIT
// m2h on any bytes, in both cases of their letters: it finishes or reports an
// address error; its output opens with the segment 0 record, and a failed call
// makes none.
#include "harness.h"
#include "pelrec.h"

using namespace pelrec::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Outcome hex = Scratch::get().runInBothCases(m2h, data, size);
    require(oneOf(hex.result, {PELREC_OK, PELREC_ADDRESS_ERROR}),
            "m2h gave a result other than 0 or 5");
    if (hex.result == PELREC_OK)
        require(hex.output.rfind(":020000020000FC\r\n", 0) == 0,
                "m2h's output does not open with the segment 0 record");
    else
        require(hex.output.empty(), "a failed m2h made an output");
    return 0;
}
