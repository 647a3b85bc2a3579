// SPDX-License-Identifier: MIT
#include "platform/writesignals.h"

#include <cerrno>
#include <ctime>
#include <initializer_list>
#include <pthread.h>

namespace pelrec {
namespace {

sigset_t signalsOf(int first, int second) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, first);
    sigaddset(&set, second);
    return set;
}

// Takes one pending signal without waiting.
void consume(int signal) {
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    const timespec now{};
    // A zero timeout makes sigtimedwait return at once, failing with EAGAIN if the signal is no
    // longer pending; only EINTR retries.
    while (::sigtimedwait(&one, nullptr, &now) == -1 && errno == EINTR) {
    }
}

} // namespace

WriteSignalGuard::WriteSignalGuard() noexcept {
    sigemptyset(&raised_);
    const sigset_t signals = signalsOf(SIGPIPE, SIGXFSZ);
    // The caller's mask is saved for the destructor; if blocking fails, blocked_ stays false and
    // the destructor does nothing.
    blocked_ = ::pthread_sigmask(SIG_BLOCK, &signals, &callerMask_) == 0;
    // Unknown counts as pending: then nothing is taken.
    if (::sigpending(&pendingBefore_) != 0) sigfillset(&pendingBefore_);
}

void WriteSignalGuard::writeFailed(int error) noexcept {
    // Maps errno to the signal such a failed write comes with; any other error records nothing.
    if (error == EPIPE) sigaddset(&raised_, SIGPIPE);
    if (error == EFBIG) sigaddset(&raised_, SIGXFSZ);
}

WriteSignalGuard::~WriteSignalGuard() {
    if (!blocked_) return;
    for (const int signal : {SIGPIPE, SIGXFSZ}) {
        sigset_t pending;
        // A signal is taken back only if a write reported it, it was not pending at construction,
        // and it is pending now; otherwise it is left for the caller.
        const bool raisedHere = sigismember(&raised_, signal) == 1 &&
                                sigismember(&pendingBefore_, signal) == 0 &&
                                ::sigpending(&pending) == 0 && sigismember(&pending, signal) == 1;
        if (raisedHere) consume(signal);
    }
    ::pthread_sigmask(SIG_SETMASK, &callerMask_, nullptr);
}

} // namespace pelrec
