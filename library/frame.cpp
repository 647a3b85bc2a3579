// SPDX-License-Identifier: MIT
#include "library/frame.h"

#include <cstdio>
#include <memory>

namespace pelrec {
namespace {

// Whether the file is the one the process's standard output or error writes to.
bool standardStreamFile(const FileId& id) {
    for (const int stream : {1, 2}) {
        const std::optional<FileStatus> status = statusOf(duplicate(stream));
        if (status && status->kind == FileKind::Regular && status->id == id) return true;
    }
    return false;
}

bool writeInto(const FileDescriptor& file, OutputMode mode, ConversionFiles& files) {
    FileDescriptor writer = duplicate(file.get());
    if (!writer.valid()) return false;
    files.out.emplace(std::move(writer), mode);
    return true;
}

// A new file beside the output, or the existing output kept open and a
// private file for the conversion, to be copied into it at the end.
bool makeOutput(const char* output, const std::optional<FileStatus>& old, OutputMode mode,
                ConversionFiles& files) {
    if (!old || !standardStreamFile(old->id)) {
        Failure failure;
        if (const std::optional<OutputTarget> target = findTarget(output, failure)) {
            if (std::optional<Replacement> replacement =
                    Replacement::begin(*target, output, failure)) {
                files.replacement.emplace(std::move(*replacement));
                return writeInto(files.replacement->file(), mode, files);
            }
        }
        if (!old) return false; // nothing to write in place
    }
    // Opened now, so that an output that cannot be written fails before the
    // conversion runs, as it always did; a FIFO opened in its place meanwhile
    // is refused rather than waited on.
    files.target = openForWriting(output);
    const std::optional<FileStatus> now = statusOf(files.target);
    if (!now || now->id != old->id) return false;
    Failure failure;
    files.held = privateTempFile(failure);
    return files.held.valid() && writeInto(files.held, mode, files);
}

// The held output into the output itself, emptied first; false on any failure.
// All it needs is acquired before the output is emptied.
bool copyHeld(ConversionFiles& files) {
    lockExclusive(files.target);
    OutFile target(std::move(files.target), OutputMode::Binary);
    std::unique_ptr<char[]> block(new char[kBlockSize]);
    if (!rewind(files.held) || !target.truncate()) return false;
    for (;;) {
        const std::ptrdiff_t got = readSome(files.held, block.get(), kBlockSize);
        if (got < 0) return false;
        if (got == 0) break;
        target.write(block.get(), static_cast<std::size_t>(got));
    }
    return target.close();
}

// The converted output where it belongs.
bool putInPlace(ConversionFiles& files) {
    if (files.held.valid()) return copyHeld(files);
    if (!files.replacement) return true; // written in place as it went
    Failure failure;
    return files.replacement->putInPlace(failure);
}

} // namespace

bool openFiles(const char* input, InputMode inMode, const char* output, OutputMode outMode,
               ConversionFiles& files) {
    if (input == nullptr || output == nullptr) return false;

    FileDescriptor in = openForReading(input);
    const std::optional<FileStatus> inStatus = statusOf(in);
    if (!inStatus || inStatus->kind != FileKind::Regular) return false;

    // The output may turn out to be the input itself, which must be left as it is.
    const std::optional<FileStatus> old = statusOf(output);
    if (old && old->id == inStatus->id) return false;
    if (old && old->kind != FileKind::Regular) {
        // A device or FIFO, written as the conversion goes; a directory fails here.
        FileDescriptor out = openForWriting(output);
        const std::optional<FileStatus> outStatus = statusOf(out);
        if (!outStatus || outStatus->id == inStatus->id || outStatus->kind == FileKind::Regular)
            return false;
        files.out.emplace(std::move(out), outMode);
    } else if (!makeOutput(output, old, outMode, files)) {
        return false;
    }
    files.in.emplace(std::move(in), inMode, inStatus->size);
    return true;
}

int finish(ConversionFiles& files, Result converted) {
    const bool written = files.out->close();
    if (files.in->failed() || !written) return kFileError;
    if (const char* message = messageFor(converted)) {
        std::fputs(message, stdout);
        std::fflush(stdout);
    }
    if (converted != kOk) return converted;
    return putInPlace(files) ? kOk : kFileError;
}

} // namespace pelrec
