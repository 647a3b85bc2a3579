// SPDX-License-Identifier: MIT
#include "tempfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

CurrentDirectoryLock::CurrentDirectoryLock()
    : fd_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

CurrentDirectoryLock::~CurrentDirectoryLock() {
    if (fd_ >= 0) ::close(fd_);
}

Claim claimTempFile(const char* name) {
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return ::close(fd) == 0 ? Claim::Created : Claim::Refused;
    struct stat info {};
    const bool reusable = errno == EEXIST && ::lstat(name, &info) == 0 && S_ISREG(info.st_mode) &&
                          info.st_uid == ::geteuid() && info.st_nlink == 1;
    return reusable ? Claim::Reused : Claim::Refused;
}

void removeIfEmpty(const char* name) {
    struct stat info {};
    if (::lstat(name, &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) ::unlink(name);
}

bool isGone(const char* name) {
    struct stat info {};
    return ::lstat(name, &info) != 0 && errno == ENOENT;
}
