// SPDX-License-Identifier: MIT
// How a process stands towards the two signals a write can raise, for tests that
// a call leaves its caller's signals as they were.
#ifndef PELREC_TESTS_SIGNALSTATE_H
#define PELREC_TESTS_SIGNALSTATE_H

#include <pthread.h>
#include <signal.h>

#include <initializer_list>
#include <sstream>
#include <string>

namespace pelrec::testing {

// Whether each is blocked in the calling thread and pending, and its handler.
inline std::string writeSignalState() {
    sigset_t mask;
    sigset_t pending;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    ::sigpending(&pending);
    std::ostringstream state;
    for (const int signal : {SIGPIPE, SIGXFSZ}) {
        struct sigaction action {};
        ::sigaction(signal, nullptr, &action);
        state << signal << (sigismember(&mask, signal) ? " blocked" : "")
              << (sigismember(&pending, signal) ? " pending" : "") << " handler "
              << reinterpret_cast<void*>(action.sa_handler) << ' ' << action.sa_flags << '\n';
    }
    return state.str();
}

} // namespace pelrec::testing

#endif
