// SPDX-License-Identifier: MIT
#include "io.h"

#include "formats.h"
#include "messages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <utility>

namespace pelrec::cli {
namespace {

constexpr std::size_t kChunk = 1 << 16;

bool writeAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t done = ::write(fd, data, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        data += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

// Copies everything from in to out; errno tells why when it fails.
bool copyAll(int in, int out) {
    const std::unique_ptr<char[]> buffer(new char[kChunk]);
    for (;;) {
        const ssize_t got = ::read(in, buffer.get(), kChunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!writeAll(out, buffer.get(), static_cast<std::size_t>(got))) return false;
    }
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::string displayName(const std::string& path) {
    return path == "-" ? "standard input" : path;
}

FileDescriptor privateTempFile() {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern =
        std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/pelrec-XXXXXX";
    FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (fd.valid()) ::unlink(pattern.c_str());
    return fd;
}

FileDescriptor reopenAtStart(const FileDescriptor& fd) {
    FileDescriptor copy(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 0));
    if (copy.valid() && ::lseek(copy.get(), 0, SEEK_SET) != 0) return FileDescriptor();
    return copy;
}

InFile readFromStart(const FileDescriptor& fd, InputMode mode) {
    FileDescriptor copy = reopenAtStart(fd);
    struct stat info {};
    if (copy.valid() && ::fstat(copy.get(), &info) != 0) copy = FileDescriptor();
    return InFile(std::move(copy), mode, static_cast<std::uint64_t>(info.st_size));
}

std::optional<Source> Source::open(const std::string& path) {
    const std::string name = displayName(path);
    FileDescriptor fd(path == "-" ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                                  : ::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0) {
        complainErrno(name, errno);
        return std::nullopt;
    }
    if (S_ISDIR(info.st_mode)) {
        complainErrno(name, EISDIR);
        return std::nullopt;
    }
    if (S_ISREG(info.st_mode) && info.st_size > 0 && path != "-")
        return Source(std::move(fd), name, info.st_dev, info.st_ino);

    // A stream, or a file that says it is empty (as the kernel's do), is read
    // once, into a file of its own.
    FileDescriptor copy = privateTempFile();
    if (!copy.valid() || !copyAll(fd.get(), copy.get()) || ::fstat(copy.get(), &info) != 0) {
        complainErrno(name, errno);
        return std::nullopt;
    }
    return Source(std::move(copy), name, info.st_dev, info.st_ino);
}

std::string Source::head(std::size_t n) const {
    std::string text(n, '\0');
    const ssize_t got = ::pread(fd_.get(), text.data(), n, 0);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

Format formatOf(const Source& source, const std::string& path, std::optional<Format> named) {
    if (named) return *named;
    if (const std::optional<Format> byName = formatByExtension(path)) return *byName;
    // The first non-blank line tells; a text file's first lines are short.
    return formatByContent(source.head(4096));
}

std::optional<Destination> Destination::open(const std::string& path, const Source& input) {
    if (path == "-") {
        FileDescriptor fd = privateTempFile();
        if (!fd.valid()) {
            complainErrno("standard output", errno);
            return std::nullopt;
        }
        return Destination("standard output", "", std::move(fd));
    }

    struct stat info {};
    std::string target = path;
    mode_t mode = 0;
    if (::stat(path.c_str(), &info) == 0) {
        if (input.isFile(info.st_dev, info.st_ino)) {
            complain(path, 0, "is the input; name another output");
            return std::nullopt;
        }
        if (!S_ISREG(info.st_mode)) {
            FileDescriptor fd = privateTempFile();
            if (!fd.valid()) {
                complainErrno(path, errno);
                return std::nullopt;
            }
            return Destination(path, path, std::move(fd));
        }
        // A link is followed, so that its file is replaced and the link stays.
        char real[PATH_MAX];
        if (::realpath(path.c_str(), real) != nullptr) target = real;
        mode = info.st_mode & 07777;
    } else if (errno == ENOENT) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    } else {
        complainErrno(path, errno);
        return std::nullopt;
    }

    const std::size_t slash = target.rfind('/');
    std::string temp = directoryOf(target) + "/." +
                       (slash == std::string::npos ? target : target.substr(slash + 1)) + ".XXXXXX";
    FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (!fd.valid()) {
        complainErrno(path, errno);
        return std::nullopt;
    }
    Destination destination(path, target, std::move(fd));
    destination.temp_ = temp;
    destination.mode_ = mode;
    return destination;
}

Destination::Destination(Destination&& other) noexcept
    : name_(std::move(other.name_)), target_(std::move(other.target_)), fd_(std::move(other.fd_)),
      temp_(std::exchange(other.temp_, std::string())), mode_(other.mode_) {}

Destination::~Destination() {
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

FileDescriptor Destination::writer() const {
    return reopenAtStart(fd_);
}

bool Destination::copyTo(int out) {
    if (::lseek(fd_.get(), 0, SEEK_SET) != 0 || !copyAll(fd_.get(), out)) {
        complainErrno(name_, errno);
        return false;
    }
    return true;
}

bool Destination::commit() {
    if (target_.empty()) return copyTo(STDOUT_FILENO);
    if (temp_.empty()) {
        FileDescriptor out(::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
        if (!out.valid()) {
            complainErrno(name_, errno);
            return false;
        }
        return copyTo(out.get()) && out.close();
    }
    if (::fsync(fd_.get()) != 0 || ::fchmod(fd_.get(), mode_) != 0 || !fd_.close() ||
        ::rename(temp_.c_str(), target_.c_str()) != 0) {
        complainErrno(name_, errno);
        return false;
    }
    temp_.clear();
    // The rename itself lasts once the directory is on disk too.
    FileDescriptor dir(::open(directoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
    return true;
}

} // namespace pelrec::cli
