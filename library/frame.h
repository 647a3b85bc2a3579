// SPDX-License-Identifier: MIT
// The frame every export runs around its conversion: open the input, make the
// output's new file, convert into it, close both, and only when the
// conversion succeeded put the new file in the output's place, and report.
#ifndef PELREC_FRAME_H
#define PELREC_FRAME_H

#include "formats/results.h"
#include "platform/files.h"
#include "platform/replace.h"

#include <optional>

namespace pelrec {

// A regular output, or a new one, is written into a new file beside it (a
// Replacement), which takes its place, with its owner, group, mode and ACL,
// once the conversion has succeeded: a failed call leaves an old output as it
// was and makes no new one. A device or FIFO is written in place as the
// conversion goes. A file that cannot be replaced so (it is the caller's
// standard output or error, which must stay the file they write to; it has
// other hard links; its folder takes no new file) is written in place too,
// but only once the conversion has succeeded, from a private file that held
// the output until then.
struct ConversionFiles {
    std::optional<InFile> in;
    std::optional<OutFile> out;
    std::optional<Replacement> replacement;
    FileDescriptor held;   // the private file, for an output written in place at the end
    FileDescriptor target; // that output, open
};

// Opens the input and makes the output's file. Fails without touching the
// output when the input is missing or not a regular file, when both names
// lead to the same file, and when the output can be neither made nor opened.
bool openFiles(const char* input, InputMode inMode, const char* output, OutputMode outMode,
               ConversionFiles& files);

// Closes both files and turns the conversion's outcome into the export's result:
// a failed read or write, or an output that cannot be put in place, is a file
// error; otherwise a failed conversion writes its message line to standard
// output.
int finish(ConversionFiles& files, Result converted);

// Runs Conversion(in, out, args...).run() in the frame. Running short of
// memory leaves an old output as it was.
template <class Conversion, class... Args>
int runConversion(const char* input, InputMode inMode, const char* output, OutputMode outMode,
                  const Args&... args) noexcept {
    try {
        ConversionFiles files;
        if (!openFiles(input, inMode, output, outMode, files)) return kFileError;
        Conversion conversion(*files.in, *files.out, args...);
        return finish(files, conversion.run());
    } catch (...) {
        return kFileError; // out of memory; the files close on the way out
    }
}

} // namespace pelrec

#endif
