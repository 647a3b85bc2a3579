// SPDX-License-Identifier: MIT
// Root ignores file permissions, so a test of an unreadable file or a read-only
// directory runs its call as an ordinary user, the same for root and everyone else.
// A call that may kill its process, or must not change the test's, runs in a child.
#ifndef PELREC_TESTS_UNPRIVILEGED_H
#define PELREC_TESTS_UNPRIVILEGED_H

#include <cstdio>
#ifndef _WIN32
#include <grp.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace pelrec::testing {

// What withoutRootPrivileges returns when the child could not give up root, and
// when it did not exit (a crash, a signal).
constexpr int kCannotDropRoot = 255;
constexpr int kDidNotExit = -1;

#ifdef _WIN32

// Windows cannot fork: body() runs in the tests' process, and a crash ends them.
template <class Body> int inForkedChild(Body body) {
    return body();
}

#else

// Runs body(), whose value must lie in 0 to 254, in a forked child and returns
// that value, handed back as the child's exit status; kDidNotExit when the child
// was killed instead. What body changes in its process stays in the child.
template <class Body> int inForkedChild(Body body) {
    std::fflush(nullptr); // or the child writes the parent's buffered output again
    const pid_t child = ::fork();
    if (child == 0) ::_exit(body());
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return kDidNotExit;
    return WEXITSTATUS(status);
}

// Runs body(), whose value must lie in 0 to 254, and returns that value. As root it
// runs in a forked child that has become the user "nobody"; whatever body touches
// must let that user in.
template <class Body> int withoutRootPrivileges(Body body) {
    if (::geteuid() != 0) return body();
    return inForkedChild([&body] {
        constexpr uid_t kNobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            return kCannotDropRoot;
        // Changing the user hides the child's own /proc entries from it.
        ::prctl(PR_SET_DUMPABLE, 1);
        return body();
    });
}

#endif

} // namespace pelrec::testing

#endif
