// The frame every export runs around its conversion: open the input, create the
// output, convert, close both, and report.
#ifndef PELREC_FRAME_H
#define PELREC_FRAME_H

#include "files.h"
#include "results.h"

#include <optional>

namespace pelrec {

struct ConversionFiles {
    std::optional<InFile> in;
    std::optional<OutFile> out;
};

// Opens the input and creates (or truncates) the output. Fails without touching
// the output when the input is missing or not a regular file, and when both
// names lead to the same file.
bool openFiles(const char* input, InputMode inMode, const char* output, OutputMode outMode,
               ConversionFiles& files);

// Closes both files and turns the conversion's outcome into the export's result:
// a failed read or write is a file error; otherwise a failed conversion writes
// its message line to standard output.
int finish(ConversionFiles& files, Result converted);

template <class Convert>
int runConversion(const char* input, InputMode inMode, const char* output, OutputMode outMode,
                  Convert convert) noexcept {
    try {
        ConversionFiles files;
        if (!openFiles(input, inMode, output, outMode, files)) return kFileError;
        return finish(files, convert(*files.in, *files.out));
    } catch (...) {
        return kFileError; // out of memory; the files close on the way out
    }
}

} // namespace pelrec

#endif
