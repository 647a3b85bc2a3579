// SPDX-License-Identifier: MIT
// h2b on any text and ROM size, in both cases of its letters: the image is
// exactly as long as the ROM, or an address error leaves the output empty.
#include "harness.h"
#include "pelrec.h"

using namespace pelrec::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Shape shape = shapeOf(data[0]);
    const auto convert = [&shape](const char* in, const char* out) {
        return h2b(in, out, shape.rom);
    };
    // Empty lines in front move the records to the end of the first block read.
    const Outcome image =
        Scratch::get().runInBothCases(convert, data + 1, size - 1, shape.padding, '\n');
    require(oneOf(image.result, {PELREC_OK, PELREC_ADDRESS_ERROR}),
            "h2b gave a result other than 0 or 5");
    require(image.output.size() == (image.result == PELREC_OK ? shape.romBytes : 0),
            "h2b's image is neither the ROM size nor empty after an address error");
    return 0;
}
