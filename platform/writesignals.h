// SPDX-License-Identifier: MIT
// The two signals a write can raise, held off while an output is open.
#ifndef PELREC_WRITESIGNALS_H
#define PELREC_WRITESIGNALS_H

#ifndef _WIN32
#include <signal.h>
#endif

namespace pelrec {

#ifdef _WIN32

// A failed write raises no signal on Windows: there is nothing to hold off.
class WriteSignalGuard {
  public:
    void writeFailed(int) noexcept {}
};

#else

// Blocks SIGPIPE and SIGXFSZ in the calling thread for its life, so that a write
// to a pipe whose reader has gone, or beyond the file-size limit, fails with
// EPIPE or EFBIG instead of killing the caller. On the way out it takes back the
// signal such a write raised, unless the caller had one pending already, and
// restores the caller's mask: the caller sees neither.
class WriteSignalGuard {
  public:
    WriteSignalGuard() noexcept;
    ~WriteSignalGuard();
    WriteSignalGuard(const WriteSignalGuard&) = delete;
    WriteSignalGuard& operator=(const WriteSignalGuard&) = delete;

    // Told the errno of every failed write.
    void writeFailed(int error) noexcept;

  private:
    sigset_t callerMask_;
    sigset_t pendingBefore_;
    sigset_t raised_;
    bool blocked_;
};

#endif

} // namespace pelrec

#endif
