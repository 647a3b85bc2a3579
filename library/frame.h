// SPDX-License-Identifier: MIT
// The frame every export runs around its conversion: open the input, open the
// output, make the conversion ready, empty the output, convert, close both, and
// report.
#ifndef PELREC_FRAME_H
#define PELREC_FRAME_H

#include "formats/results.h"
#include "platform/files.h"

#include <optional>

namespace pelrec {

struct ConversionFiles {
    std::optional<InFile> in;
    std::optional<OutFile> out;
    bool regularOutput = false; // emptied before the conversion runs
};

// Opens the input and opens or creates the output, leaving its bytes as they are.
// Fails without touching the output when the input is missing or not a regular
// file, and when both names lead to the same file. A regular output is locked
// until it is closed, so that two calls writing it take turns.
bool openFiles(const char* input, InputMode inMode, const char* output, OutputMode outMode,
               ConversionFiles& files);

// Empties a regular output; false if it cannot be.
bool emptyOutput(ConversionFiles& files);

// Closes both files and turns the conversion's outcome into the export's result:
// a failed read or write is a file error; otherwise a failed conversion writes
// its message line to standard output.
int finish(ConversionFiles& files, Result converted);

// Runs Conversion(in, out, args...).run() in the frame. The conversion is made
// before the output is emptied and acquires there all it needs (its buffers,
// h2b's image), so that running short of memory leaves an old output as it was.
template <class Conversion, class... Args>
int runConversion(const char* input, InputMode inMode, const char* output, OutputMode outMode,
                  const Args&... args) noexcept {
    try {
        ConversionFiles files;
        if (!openFiles(input, inMode, output, outMode, files)) return kFileError;
        Conversion conversion(*files.in, *files.out, args...);
        if (!emptyOutput(files)) return kFileError;
        return finish(files, conversion.run());
    } catch (...) {
        return kFileError; // out of memory; the files close on the way out
    }
}

} // namespace pelrec

#endif
