// SPDX-License-Identifier: MIT
// The POSIX side of the system's file calls.
#include "platform/system_posix.h"
#include "platform/system.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sanitizer/asan_interface.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelrec {
namespace {

// Opens with O_NONBLOCK so that opening a FIFO does not wait for the other end, then clears the
// flag so that later reads and writes block as usual; O_CLOEXEC keeps the descriptor out of
// programs started by exec.
FileDescriptor openNonBlocking(const char* path, int flags) {
    // The mode 0666 is used only when O_CREAT makes the file, and the process umask is taken off
    // it.
    FileDescriptor fd(::open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!fd.valid()) return fd;
    const int status = ::fcntl(fd.get(), F_GETFL);
    // If the flags cannot be read or rewritten, an empty descriptor is returned rather than one
    // left non-blocking.
    if (status == -1 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) == -1)
        return FileDescriptor();
    return fd;
}

} // namespace

FileStatus statusFrom(const struct stat& info) {
    FileStatus status;
    status.id = {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    if (S_ISREG(info.st_mode))
        status.kind = FileKind::Regular;
    else if (S_ISDIR(info.st_mode))
        status.kind = FileKind::Directory;
    else if (S_ISFIFO(info.st_mode))
        status.kind = FileKind::Fifo;
    // A negative st_size is reported as 0.
    status.size = info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    return status;
}

// Closing an empty descriptor succeeds. fd_ is reset to -1 whether or not ::close fails, so a
// second call never closes that number again.
bool FileDescriptor::close() {
    if (fd_ < 0) return true;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
}

FileDescriptor openForReading(const char* path) {
    return openNonBlocking(path, O_RDONLY);
}

FileDescriptor openForWriting(const char* path) {
    return openNonBlocking(path, O_WRONLY | O_CREAT);
}

// A plain blocking open: on a FIFO it waits for a writer, unlike openForReading.
FileDescriptor openInput(const char* path) {
    return FileDescriptor(::open(path, O_RDONLY | O_CLOEXEC));
}

FileDescriptor duplicate(int fd) {
    // F_DUPFD_CLOEXEC takes the lowest free number from 0 up and sets close-on-exec on the copy in
    // the same call.
    return FileDescriptor(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
}

bool rewind(const FileDescriptor& fd) {
    // lseek returns the new offset, so success means exactly 0; on a pipe or FIFO it fails, and
    // the result is false.
    return ::lseek(fd.get(), 0, SEEK_SET) == 0;
}

std::optional<FileStatus> statusOf(const FileDescriptor& fd) {
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return std::nullopt;
    return statusFrom(info);
}

std::optional<FileStatus> statusOf(const char* path) {
    struct stat info {};
    if (::stat(path, &info) != 0) return std::nullopt;
    return statusFrom(info);
}

// Compares device and inode numbers. stat follows symbolic links, so a link and its target match,
// and a name that cannot be stat'ed makes the result false.
bool sameFile(const char* a, const char* b) {
    const std::optional<FileStatus> first = statusOf(a);
    const std::optional<FileStatus> second = statusOf(b);
    return first && second && first->id == second->id;
}

void lockExclusive(const FileDescriptor& fd) {
    // Waits for the lock and retries only when a signal interrupts; it returns on success or on
    // any other error.
    while (::flock(fd.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
}

std::ptrdiff_t readSome(const FileDescriptor& fd, char* dst, std::size_t n) {
    for (;;) {
        const ssize_t got = ::read(fd.get(), dst, n);
        // Interrupted calls are retried; a short count, or -1 with errno set, goes back to the
        // caller as is.
        if (got >= 0 || errno != EINTR) return got;
    }
}

std::ptrdiff_t writeSome(const FileDescriptor& fd, const char* data, std::size_t n) {
    for (;;) {
        const ssize_t done = ::write(fd.get(), data, n);
        // The same EINTR retry as readSome; a partial write is returned for the caller to
        // continue.
        if (done >= 0 || errno != EINTR) return done;
    }
}

bool truncateFile(const FileDescriptor& fd) {
    // Cuts the file to length zero; the file offset is not moved by this.
    return ::ftruncate(fd.get(), 0) == 0;
}

std::string nameInFolderKey(const std::string& name) {
    // The key is the name's bytes unchanged, so names that differ only in case give different
    // keys.
    return name;
}

const char* reasonFor(int error) {
    return std::strerror(error);
}

bool hugePagesOffered() {
    return true;
}

namespace {
std::size_t wholeHugePages(std::size_t used) {
    // Rounds up to a whole number of huge pages: used = kHugePage + 1 gives 2 * kHugePage, and
    // used = 0 gives 0.
    return (used + kHugePage - 1) / kHugePage * kHugePage;
}
} // namespace

unsigned char* mapHugePages(std::size_t used) {
    const std::size_t size = wholeHugePages(used);
    // size < used catches a round-up that wrapped past SIZE_MAX; the second test keeps size +
    // kHugePage in the mmap length from wrapping.
    if (size < used || size > SIZE_MAX - kHugePage) return nullptr;
    // One huge page more than needed is mapped so that an aligned run of size bytes lies somewhere
    // inside it.
    void* mapped = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    // Keep the aligned pages of those mapped, and give back the rest.
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    // Rounds start up to the next multiple of kHugePage, which the mask does only when kHugePage
    // is a power of two; aligned - start is then below kHugePage.
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned != start) ::munmap(mapped, aligned - start);
    ::munmap(reinterpret_cast<void*>(aligned + size), start + kHugePage - aligned);
    auto* pages = reinterpret_cast<unsigned char*>(aligned);
    ::madvise(pages, size, MADV_HUGEPAGE); // only a hint
    // AddressSanitizer sees the end of a plain allocation by itself; in huge
    // pages it is told.
    ASAN_POISON_MEMORY_REGION(pages + used, size - used);
    return pages;
}

void unmapHugePages(unsigned char* pages, std::size_t used) {
    // The mapped size is recomputed from used, so the caller must pass the same used that it gave
    // mapHugePages.
    const std::size_t size = wholeHugePages(used);
    // The poisoned tail is unpoisoned before the range is given back, so later allocations at
    // those addresses are not reported.
    ASAN_UNPOISON_MEMORY_REGION(pages, size);
    ::munmap(pages, size);
}

} // namespace pelrec
