// SPDX-License-Identifier: MIT
#include "library/frame.h"

#include <cstdio>

namespace pelrec {

bool openFiles(const char* input, InputMode inMode, const char* output, OutputMode outMode,
               ConversionFiles& files) {
    if (input == nullptr || output == nullptr) return false;

    FileDescriptor in = openForReading(input);
    const std::optional<FileStatus> inStatus = statusOf(in);
    if (!inStatus || inStatus->kind != FileKind::Regular) return false;

    // Not emptied yet: the output may turn out to be the input itself, which
    // must be left as it is.
    FileDescriptor out = openForWriting(output);
    const std::optional<FileStatus> outStatus = statusOf(out);
    if (!outStatus || outStatus->id == inStatus->id) return false;
    files.regularOutput = outStatus->kind == FileKind::Regular;
    if (files.regularOutput) lockExclusive(out);

    files.in.emplace(std::move(in), inMode, inStatus->size);
    files.out.emplace(std::move(out), outMode);
    return true;
}

bool emptyOutput(ConversionFiles& files) {
    return !files.regularOutput || files.out->truncate();
}

int finish(ConversionFiles& files, Result converted) {
    const bool written = files.out->close();
    if (files.in->failed() || !written) return kFileError;
    if (const char* message = messageFor(converted)) {
        std::fputs(message, stdout);
        std::fflush(stdout);
    }
    return converted;
}

} // namespace pelrec
