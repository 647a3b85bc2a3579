// SPDX-License-Identifier: MIT
// The Windows side of the command's standard streams. They are put in binary
// mode, so that the command writes the same bytes as on any other system; no
// signal ends a write to a pipe whose reader has gone, it fails with EPIPE.
#include "cli/standardstreams.h"

#include "cli/tempfiles.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>

namespace pelrec {
void guardStandardStreams() {
    for (int fd = 0; fd < 3; ++fd) {
        // A stream the process was started without has no handle (-1), or
        // none that is open (-2).
        if (::_get_osfhandle(fd) < 0) {
            markClosed(fd);
            const int opened = ::_open("NUL", _O_RDWR | _O_BINARY | _O_NOINHERIT);
            if (opened < 0 || (opened != fd && ::_dup2(opened, fd) != 0)) std::_Exit(1);
            if (opened != fd) ::_close(opened);
        }
        ::_setmode(fd, _O_BINARY);
    }
}

void ignoreWriteSignals() {}

// Windows has no names for descriptors.
std::optional<int> descriptorOf(const std::string&) {
    return std::nullopt;
}

void endForBrokenPipe() {
    removeTempFiles();
    std::_Exit(141); // the status a POSIX shell reports for SIGPIPE
}

} // namespace pelrec
