// SPDX-License-Identifier: MIT
// What both sides of the command's standard streams share.
#include "cli/standardstreams.h"

#include <cerrno>

namespace pelrec {
namespace {

// Process-wide by nature: the three standard descriptors.
bool gClosed[3] = {false, false, false};

} // namespace

void markClosed(int fd) {
    gClosed[fd] = true;
}

bool wasClosed(StandardStream stream) {
    return gClosed[static_cast<int>(stream)];
}

std::optional<FileStatus> statusOf(StandardStream stream) {
    if (wasClosed(stream)) return std::nullopt;
    const FileDescriptor copy = duplicate(static_cast<int>(stream));
    return statusOf(copy);
}

FileDescriptor duplicate(StandardStream stream) {
    if (wasClosed(stream)) {
        errno = EBADF;
        return FileDescriptor();
    }
    return duplicate(static_cast<int>(stream));
}

} // namespace pelrec
