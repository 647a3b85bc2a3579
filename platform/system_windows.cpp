// SPDX-License-Identifier: MIT
// The Windows side of the system's file calls. Files are opened with the
// Windows API, which says how others may share them, who they are and how to
// lock them, and are then held as the C runtime's descriptors in binary mode,
// the int descriptors the rest of the library knows.
#include "platform/system_windows.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <io.h>

namespace pelrec {
namespace {

HANDLE handleOf(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

void setErrnoFromSystem() {
    errno = errnoFor(::GetLastError());
}

// The handle is not inherited by programs the process starts (no security
// attributes say otherwise).
FileDescriptor openHandle(const char* path, DWORD access, DWORD disposition, int flags) {
    const std::optional<std::wstring> name = systemName(path);
    if (!name) return FileDescriptor();
    const HANDLE handle = ::CreateFileW(name->c_str(), access, kShareAll, nullptr, disposition,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // A folder refuses to open as a file, where POSIX says what it is.
        const DWORD attributes = ::GetFileAttributesW(name->c_str());
        const bool folder =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        errno = error == ERROR_ACCESS_DENIED && folder ? EISDIR : errnoFor(error);
        return FileDescriptor();
    }
    return descriptorOf(handle, flags);
}

// Pipes and devices have no number on a volume.
constexpr std::uint64_t kNoVolume = std::uint64_t{1} << 32;

// The volume's serial number and the file's index on it. FileIdInfo tells
// them for every handle (wine's for a redirected standard stream included);
// the older call is for file systems that do not answer it, and gives the same
// numbers on NTFS. A 128-bit index (ReFS) is folded into 64 bits.
bool fileIdOf(HANDLE handle, FileId& id) {
    FILE_ID_INFO info;
    if (::GetFileInformationByHandleEx(handle, FileIdInfo, &info, sizeof info)) {
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        std::memcpy(&low, info.FileId.Identifier, sizeof low);
        std::memcpy(&high, info.FileId.Identifier + sizeof low, sizeof high);
        id = {info.VolumeSerialNumber, low ^ high};
        return true;
    }
    BY_HANDLE_FILE_INFORMATION older;
    if (!::GetFileInformationByHandle(handle, &older)) return false;
    id = {older.dwVolumeSerialNumber,
          std::uint64_t{older.nFileIndexHigh} << 32 | older.nFileIndexLow};
    return true;
}

std::optional<FileStatus> statusOfHandle(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return std::nullopt;
    }
    FileStatus status;
    switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK: {
        FILE_STANDARD_INFO standard;
        if (!::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) ||
            !fileIdOf(handle, status.id)) {
            setErrnoFromSystem();
            return std::nullopt;
        }
        status.kind = standard.Directory ? FileKind::Directory : FileKind::Regular;
        status.size = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
        return status;
    }
    case FILE_TYPE_PIPE:
        status.kind = FileKind::Fifo;
        break;
    case FILE_TYPE_CHAR: // a console, NUL
        break;
    default:
        if (::GetLastError() != NO_ERROR) {
            setErrnoFromSystem();
            return std::nullopt;
        }
    }
    status.id = {kNoVolume, reinterpret_cast<std::uintptr_t>(handle)};
    return status;
}

// All of the text or nothing: its characters do not map back to its bytes.
std::ptrdiff_t writeToConsole(HANDLE console, const char* data, DWORD size) {
    const int n = ::MultiByteToWideChar(CP_ACP, 0, data, static_cast<int>(size), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_ACP, 0, data, static_cast<int>(size), text.data(), n);
    for (std::size_t at = 0; at < text.size();) {
        DWORD written = 0;
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(text.size() - at, 1 << 14));
        if (!::WriteConsoleW(console, text.data() + at, piece, &written, nullptr) || written == 0) {
            setErrnoFromSystem();
            return -1;
        }
        at += written;
    }
    return static_cast<std::ptrdiff_t>(size);
}

OVERLAPPED fromTheStart() {
    OVERLAPPED at{};
    return at;
}

} // namespace

int errnoFor(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
        return ENOENT;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EBUSY;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
        return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
        return EPIPE;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    default:
        return EIO;
    }
}

std::optional<std::wstring> wideOf(const std::string& name) {
    std::wstring wide;
    if (name.empty()) return wide;
    if (name.size() > INT_MAX) {
        errno = ENAMETOOLONG;
        return std::nullopt;
    }
    const int size = static_cast<int>(name.size());
    const int n =
        ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name.data(), size, nullptr, 0);
    if (n > 0) {
        wide.resize(static_cast<std::size_t>(n));
        if (::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name.data(), size, wide.data(),
                                  n) == n)
            return wide;
    }
    errno = EILSEQ;
    return std::nullopt;
}

// No best fit: a character the code page lacks is not taken for a like one.
std::optional<std::string> narrowOf(const std::wstring& name) {
    std::string narrow;
    if (name.empty()) return narrow;
    if (name.size() > INT_MAX) {
        errno = ENAMETOOLONG;
        return std::nullopt;
    }
    const int size = static_cast<int>(name.size());
    // UTF-8 takes neither the flag nor the question: it has every character.
    const bool utf8 = ::GetACP() == CP_UTF8;
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL lacking = FALSE;
    BOOL* lacks = utf8 ? nullptr : &lacking;
    const int n =
        ::WideCharToMultiByte(CP_ACP, flags, name.data(), size, nullptr, 0, nullptr, lacks);
    if (n > 0 && !lacking) {
        narrow.resize(static_cast<std::size_t>(n));
        if (::WideCharToMultiByte(CP_ACP, flags, name.data(), size, narrow.data(), n, nullptr,
                                  lacks) == n &&
            !lacking)
            return narrow;
    }
    errno = EILSEQ;
    return std::nullopt;
}

std::wstring fullPathOf(const std::wstring& name) {
    std::wstring full(name.size() + MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            ::GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0) return L"";
        const bool fits = n < full.size();
        full.resize(n);
        if (fits) return full;
    }
}

std::wstring longForm(const std::wstring& name) {
    // Folders stop 12 characters short of MAX_PATH, room for a file's 8.3 name.
    constexpr std::size_t kShortEnough = MAX_PATH - 12;
    if (name.empty() || name.compare(0, 4, L"\\\\?\\") == 0) return name;
    // A short name may still be long in a deep current folder.
    const std::wstring full = fullPathOf(name);
    if (full.size() < kShortEnough) return name;
    const bool drive = full.size() > 2 && full[1] == L':' && full[2] == L'\\';
    if (drive) return L"\\\\?\\" + full;
    // \\server\share, but not a device's \\.\ or \\?\.
    const bool share =
        full.compare(0, 2, L"\\\\") == 0 && full.size() > 2 && full[2] != L'.' && full[2] != L'?';
    if (share) return L"\\\\?\\UNC\\" + full.substr(2);
    return full;
}

bool deleteNamed(const char* path) {
    const std::optional<std::wstring> name = systemName(path);
    return name && ::DeleteFileW(name->c_str());
}

bool heldByAnother(const std::string& path) {
    const std::optional<std::wstring> name = systemName(path);
    if (!name) return false;
    const HANDLE handle = ::CreateFileW(name->c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_SHARING_VIOLATION;
    ::CloseHandle(handle);
    return false;
}

std::optional<std::wstring> systemName(const std::string& name) {
    std::optional<std::wstring> wide = wideOf(name);
    if (wide) *wide = longForm(*wide);
    return wide;
}

FileDescriptor descriptorOf(HANDLE handle, int flags) {
    const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle),
                                     flags | _O_BINARY | _O_NOINHERIT);
    if (fd == -1) {
        ::CloseHandle(handle);
        errno = EMFILE;
    }
    return FileDescriptor(fd);
}

bool FileDescriptor::close() {
    if (fd_ < 0) return true;
    // Closing lets go of a lock too, but only when the system gets round to it:
    // someone waiting for it gets it now.
    OVERLAPPED at = fromTheStart();
    ::UnlockFileEx(handleOf(fd_), 0, MAXDWORD, MAXDWORD, &at);
    const int result = ::_close(fd_);
    fd_ = -1;
    return result == 0;
}

FileDescriptor openForReading(const char* path) {
    return openHandle(path, GENERIC_READ, OPEN_EXISTING, _O_RDONLY);
}

// As the command does, the library refuses to write into a file another
// program holds open: that program would read a mix of old and new bytes.
FileDescriptor openForWriting(const char* path) {
    FileDescriptor fd = openHandle(path, GENERIC_WRITE, OPEN_ALWAYS, 0);
    if (fd.valid() && ::GetFileType(handleOf(fd.get())) == FILE_TYPE_DISK && heldByAnother(path)) {
        fd = FileDescriptor();
        errno = EBUSY;
    }
    return fd;
}

FileDescriptor openInput(const char* path) {
    return openForReading(path);
}

FileDescriptor duplicate(int fd) {
    const HANDLE process = ::GetCurrentProcess();
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(process, handleOf(fd), process, &copy, 0, FALSE,
                           DUPLICATE_SAME_ACCESS)) {
        setErrnoFromSystem();
        return FileDescriptor();
    }
    return descriptorOf(copy, 0);
}

bool rewind(const FileDescriptor& fd) {
    return ::GetFileType(handleOf(fd.get())) == FILE_TYPE_DISK &&
           ::_lseeki64(fd.get(), 0, SEEK_SET) == 0;
}

std::optional<FileStatus> statusOf(const FileDescriptor& fd) {
    return statusOfHandle(handleOf(fd.get()));
}

std::optional<FileStatus> statusOf(const char* path) {
    // Asks for no access to the contents, so that a locked file or a folder
    // (which needs the backup flag) opens too.
    const std::optional<std::wstring> name = systemName(path);
    if (!name) return std::nullopt;
    const HANDLE handle = ::CreateFileW(name->c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        setErrnoFromSystem();
        return std::nullopt;
    }
    std::optional<FileStatus> status = statusOfHandle(handle);
    ::CloseHandle(handle);
    return status;
}

// Only files on a volume can have two names: the ids of pipes and devices were
// those of handles now closed.
bool sameFile(const char* a, const char* b) {
    const std::optional<FileStatus> first = statusOf(a);
    const std::optional<FileStatus> second = statusOf(b);
    return first && second && first->id.device != kNoVolume && first->id == second->id;
}

void lockExclusive(const FileDescriptor& fd) {
    OVERLAPPED at = fromTheStart();
    ::LockFileEx(handleOf(fd.get()), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &at);
}

std::ptrdiff_t readSome(const FileDescriptor& fd, char* dst, std::size_t n) {
    return ::_read(fd.get(), dst, static_cast<unsigned>(n < INT_MAX ? n : INT_MAX));
}

// Straight to the system, whose reason for a failure tells a pipe without a
// reader (EPIPE), where the C runtime says EINVAL for some of them. A console
// shows characters, whatever its own code page: the text goes to it in UTF-16,
// read as the ANSI code page's; a file or pipe gets the bytes as they are.
std::ptrdiff_t writeSome(const FileDescriptor& fd, const char* data, std::size_t n) {
    const HANDLE handle = handleOf(fd.get());
    const DWORD size = static_cast<DWORD>(n < INT_MAX ? n : INT_MAX);
    DWORD mode = 0;
    if (n > 0 && ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode))
        return writeToConsole(handle, data, size);
    DWORD written = 0;
    if (!::WriteFile(handle, data, size, &written, nullptr)) {
        setErrnoFromSystem();
        return -1;
    }
    return static_cast<std::ptrdiff_t>(written);
}

bool truncateFile(const FileDescriptor& fd) {
    return ::_chsize(fd.get(), 0) == 0;
}

// The key is a name's wide form in upper case, as Windows compares names.
std::string nameInFolderKey(const std::string& name) {
    const std::optional<std::wstring> wideName = wideOf(name);
    if (!wideName || wideName->empty() || wideName->size() > INT_MAX) return name;
    const std::wstring& given = *wideName;
    const int wide = static_cast<int>(given.size());
    // The invariant upper case, close to the table NTFS folds names by.
    std::wstring folded(given.size(), L'\0');
    if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, given.data(), wide, folded.data(),
                        wide, nullptr, nullptr, 0) != wide)
        folded = given;
    return std::string(reinterpret_cast<const char*>(folded.data()),
                       folded.size() * sizeof(wchar_t));
}

const char* reasonFor(int error) {
    return error == EBUSY ? "File in use by another program" : std::strerror(error);
}

bool hugePagesOffered() {
    return false;
}

unsigned char* mapHugePages(std::size_t) {
    return nullptr;
}

void unmapHugePages(unsigned char*, std::size_t) {}

} // namespace pelrec
