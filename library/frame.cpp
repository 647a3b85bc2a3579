// SPDX-License-Identifier: MIT
#include "frame.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelrec {
namespace {

// Opens without blocking, so that a FIFO is refused instead of waited on.
FileDescriptor openNonBlocking(const char* path, int flags, struct stat& info) {
    FileDescriptor fd(::open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0) return FileDescriptor();
    const int status = ::fcntl(fd.get(), F_GETFL);
    if (status == -1 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) == -1)
        return FileDescriptor();
    return fd;
}

// Waits for any other writer of the file to close it. A file system without
// locks is written unlocked, as it would be without this.
void lockForWriting(const FileDescriptor& fd) {
    while (::flock(fd.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
}

} // namespace

bool openFiles(const char* input, InputMode inMode, const char* output, OutputMode outMode,
               ConversionFiles& files) {
    if (input == nullptr || output == nullptr) return false;

    struct stat inInfo {};
    FileDescriptor in = openNonBlocking(input, O_RDONLY, inInfo);
    if (!in.valid() || !S_ISREG(inInfo.st_mode)) return false;

    // Opened without O_TRUNC: the output may turn out to be the input itself,
    // which must be left as it is.
    struct stat outInfo {};
    FileDescriptor out = openNonBlocking(output, O_WRONLY | O_CREAT, outInfo);
    if (!out.valid()) return false;
    if (outInfo.st_dev == inInfo.st_dev && outInfo.st_ino == inInfo.st_ino) return false;
    files.regularOutput = S_ISREG(outInfo.st_mode);
    if (files.regularOutput) lockForWriting(out);

    files.in.emplace(std::move(in), inMode, static_cast<std::uint64_t>(inInfo.st_size));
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
