// SPDX-License-Identifier: MIT
// Images built from file contents for tests, by the readers and the builder the
// command uses.
#ifndef PELREC_TESTS_IMAGEFILES_H
#define PELREC_TESTS_IMAGEFILES_H

#include "image/imagebuild.h"
#include "streams.h"

#include <string>

namespace pelrec::testing {

enum class Text { Intel, Motorola, Binary };

// Reads text into the image as the command does: the reader takes the base off,
// the builder crops and puts.
inline Result buildInto(Image& image, Text format, const std::string& text,
                        const BuildOptions& options) {
    Result result = kOk;
    const InputMode mode = format == Text::Intel ? InputMode::Text : InputMode::Binary;
    readFrom(text, mode, [&](InFile& in) {
        if (format == Text::Binary) {
            result = buildFromBinary(image, in, options);
            return;
        }
        ImageBuilder builder(image, options);
        if (format == Text::Intel) {
            IntelReader reader(in, IntelDecoder(options.base));
            result = readInto(reader, builder);
        } else {
            SRecordReader reader(in, SRecordDecoder(options.base));
            result = readInto(reader, builder);
        }
    });
    return result;
}

struct Built {
    Result result = kOk;
    Image image;
};

inline Built build(Text format, const std::string& text, const BuildOptions& options) {
    Built built;
    built.result = buildInto(built.image, format, text, options);
    return built;
}

} // namespace pelrec::testing

#endif
