// SPDX-License-Identifier: MIT
#include "tempfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

CurrentDirectoryLock::CurrentDirectoryLock()
    : fd_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    // Retries only when a signal interrupts the lock; any other failure, or a directory that would
    // not open, leaves no lock held.
    while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

CurrentDirectoryLock::~CurrentDirectoryLock() {
    if (fd_ >= 0) ::close(fd_);
}

Claim claimTempFile(const char* name) {
    struct stat info {};
    // lstat examines a symbolic link itself; only ENOENT counts as absent, any other error
    // refuses.
    if (::lstat(name, &info) != 0) return errno == ENOENT ? Claim::Absent : Claim::Refused;
    // One link rules out a hard link to someone else's file.
    const bool reusable = S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && info.st_nlink == 1;
    return reusable ? Claim::Reused : Claim::Refused;
}

bool isGone(const char* name) {
    struct stat info {};
    return ::lstat(name, &info) != 0 && errno == ENOENT;
}
