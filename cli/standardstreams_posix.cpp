// SPDX-License-Identifier: MIT
// The POSIX side of the command's standard streams.
#include "cli/standardstreams.h"

#include "cli/tempfiles.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace pelrec {
void guardStandardStreams() {
    for (int fd = 0; fd < 3; ++fd) {
        // Only a descriptor that fails with EBADF is closed; an open one, or another error, leaves
        // it as it is.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: this one.
        markClosed(fd);
        // open takes the lowest free number, and the lower standard descriptors are open by now,
        // so with only 1 closed, /dev/null lands on 1.
        const int opened = ::open("/dev/null", O_RDWR);
        if (opened != fd) {
            if (opened >= 0) ::close(opened);
            std::_Exit(1); // nothing can be opened; nothing can be told
        }
    }
}

void ignoreWriteSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &action, nullptr);
    ::sigaction(SIGXFSZ, &action, nullptr);
}

std::optional<int> descriptorOf(const std::string& path) {
    if (path == "/dev/stdin") return 0;
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    // The name must be the prefix and then one to nine digits, so that the number fits an int:
    // "/dev/fd/3" gives 3, while "/dev/fd/" or "/dev/fd/3x" gives nothing.
    for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size() ||
            path.size() > prefix.size() + 9)
            continue;
        int fd = 0;
        for (std::size_t i = prefix.size(); i < path.size(); ++i) {
            if (path[i] < '0' || path[i] > '9') return std::nullopt;
            fd = fd * 10 + (path[i] - '0');
        }
        return fd;
    }
    return std::nullopt;
}

void endForBrokenPipe() {
    // The signal ends the process without the usual cleanup, so temporary files go first.
    removeTempFiles();
    struct sigaction action {};
    // ignoreWriteSignals set SIGPIPE to be ignored; it is set back to its default and unblocked,
    // so that raising it ends the process.
    action.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &action, nullptr);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
    ::raise(SIGPIPE);
    std::_Exit(141); // had it not ended the command
}

} // namespace pelrec
