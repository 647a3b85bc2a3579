// SPDX-License-Identifier: MIT
// The system's file calls that the conversions make, in one place: open, tell
// what a file is, lock, read, write, empty and close, and the memory of h2b's
// image. Everything above names what it needs; how is the business of this
// seam's side for the system (system_posix.cpp, system_windows.cpp). Failures
// leave their reason in errno.
#ifndef PELREC_SYSTEM_H
#define PELREC_SYSTEM_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace pelrec {

// An open file, closed with its owner.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    bool close(); // false if the system reports an error

  private:
    int fd_;
};

// What tells two names of one file from two files: the device and the file's
// number on it (on Windows the volume's serial number and the file's index).
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t index = 0;
    friend bool operator==(const FileId& a, const FileId& b) {
        return a.device == b.device && a.index == b.index;
    }
    friend bool operator!=(const FileId& a, const FileId& b) { return !(a == b); }
};

enum class FileKind { Regular, Directory, Fifo, Other };

// On Windows a pipe or a device has no number on a volume: its id is that of
// the open handle, so that no two open ones are taken for one file.
struct FileStatus {
    FileId id;
    FileKind kind = FileKind::Other;
    std::uint64_t size = 0; // as the system tells it; kernel files may say 0
};

// Open without waiting: a FIFO without a peer is refused (ENXIO for a writer)
// or opened at once (a reader), instead of blocking. Neither is inherited by
// programs the process starts. A file opened for writing is created with mode
// 0666 less the umask if missing (on Windows with the folder's permissions),
// and never emptied here. Windows opens every file in binary mode and lets
// others read, write, rename and delete it while it is open.
FileDescriptor openForReading(const char* path);
FileDescriptor openForWriting(const char* path);
// As a command reads its input: a FIFO waits for its writer.
FileDescriptor openInput(const char* path);

// Another descriptor of the same open file, sharing its offset.
FileDescriptor duplicate(int fd);
// Back to the start of a file; false for a stream.
bool rewind(const FileDescriptor& fd);

std::optional<FileStatus> statusOf(const FileDescriptor& fd);
// Of the file a name leads to, links followed.
std::optional<FileStatus> statusOf(const char* path);

// What tells two names in one folder apart, as the folder does: every byte on
// POSIX systems; on Windows, whose folders take "A.hex" and "a.hex" for one
// file, the name in upper case.
std::string nameInFolderKey(const std::string& name);

// A failure's errno in words, as strerror gives them; on Windows EBUSY is a
// file another program holds open, and says so.
const char* reasonFor(int error);

// Whether both names lead to one existing file.
bool sameFile(const char* a, const char* b);

// Waits for every other holder of the lock on the file to let go. A file
// system without locks goes unlocked, as it would without this. On Windows
// the lock is mandatory: while it is held, others' reads and writes of the
// file fail.
void lockExclusive(const FileDescriptor& fd);

// One read or write, retried when a signal interrupts it: bytes moved, 0 at
// the end of the input, -1 on failure.
std::ptrdiff_t readSome(const FileDescriptor& fd, char* dst, std::size_t n);
std::ptrdiff_t writeSome(const FileDescriptor& fd, const char* data, std::size_t n);

// Writes all of it; false when a write fails.
bool writeAll(const FileDescriptor& fd, const char* data, std::size_t n);

// Empties the file; false if the system refuses.
bool truncateFile(const FileDescriptor& fd);

// Memory in huge pages, aligned to their size, enough for `used` bytes (whole
// pages of it mapped); nullptr where the system offers none or has no room.
// Where it offers none, the call always gives nullptr.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
bool hugePagesOffered();
unsigned char* mapHugePages(std::size_t used);
void unmapHugePages(unsigned char* pages, std::size_t used);

} // namespace pelrec

#endif
