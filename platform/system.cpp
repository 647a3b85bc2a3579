// SPDX-License-Identifier: MIT
// What the system's file calls build on both sides of the seam.
#include "platform/system.h"

#include <cerrno>

namespace pelrec {

bool writeAll(const FileDescriptor& fd, const char* data, std::size_t n) {
    while (n > 0) {
        const std::ptrdiff_t done = writeSome(fd, data, n);
        if (done <= 0) {
            if (done == 0) errno = EIO;
            return false;
        }
        data += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

} // namespace pelrec
