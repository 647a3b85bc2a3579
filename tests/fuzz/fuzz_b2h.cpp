// SPDX-License-Identifier: MIT
// b2h on any bytes and ROM size: the result follows from the size alone, and
// what it writes reads back as the image padded to the ROM, with h2b and by way
// of S-records with h2m, m2h and h2b.
#include "harness.h"
#include "pelrec.h"

#include <algorithm>
#include <cstring>

using namespace pelrec::fuzzing;

namespace {

// The padding (zeros), then the data, then 0xFF to the end of the ROM.
bool isImageOf(std::string_view image, const Shape& shape, const std::uint8_t* data,
               std::size_t size) {
    if (image.size() != shape.romBytes) return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(image.data());
    const auto* padEnd = bytes + shape.padding;
    const auto* dataEnd = padEnd + size;
    return std::all_of(bytes, padEnd, [](unsigned char b) { return b == 0; }) &&
           std::memcmp(padEnd, data, size) == 0 &&
           std::all_of(dataEnd, bytes + image.size(), [](unsigned char b) { return b == 0xFF; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Shape shape = shapeOf(data[0]);
    ++data;
    --size;
    const auto withRom = [&shape](auto conversion) {
        return [&shape, conversion](const char* in, const char* out) {
            return conversion(in, out, shape.rom);
        };
    };
    Scratch& scratch = Scratch::get();

    const Outcome hex = scratch.run(withRom(b2h), data, size, shape.padding);
    const bool fits = shape.padding + size <= shape.romBytes;
    require(hex.result == (fits ? PELREC_OK : PELREC_SIZE_ERROR),
            "b2h's result does not follow from the input size");
    if (!fits) {
        require(hex.output.empty(), "b2h wrote records for an input too large");
        return 0;
    }
    // Read back straight, and by way of S-records.
    static std::string records;
    records.assign(hex.output);
    const auto convert = [&scratch](auto conversion, std::string_view text) {
        return scratch.run(conversion, reinterpret_cast<const std::uint8_t*>(text.data()),
                           text.size());
    };
    const Outcome back = convert(withRom(h2b), records);
    require(back.result == PELREC_OK, "h2b refuses what b2h wrote");
    require(isImageOf(back.output, shape, data, size), "b2h then h2b does not give the input back");

    const Outcome motorola = convert(h2m, records);
    require(motorola.result == PELREC_OK, "h2m refuses what b2h wrote");
    const Outcome hexAgain = convert(m2h, motorola.output);
    require(hexAgain.result == PELREC_OK, "m2h refuses what h2m wrote");
    const Outcome image = convert(withRom(h2b), hexAgain.output);
    require(image.result == PELREC_OK && isImageOf(image.output, shape, data, size),
            "b2h, h2m, m2h and h2b do not give the input back");
    return 0;
}
