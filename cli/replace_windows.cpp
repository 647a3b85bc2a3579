// SPDX-License-Identifier: MIT
// The Windows side of replacing an output. The temporary file is flushed to
// the disk and closed, then takes the target's place with ReplaceFile, which
// keeps the old file's attributes, security and creation time, or with
// MoveFileEx for a new file. Ctrl+C and the console's other ends remove the
// temporary files first.
#include "cli/replace.h"

#include "cli/tempfiles.h"
#include "platform/system_windows.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace pelrec {
namespace {

// ---- Temporary files removed when the console ends the command ----------

// Runs on a thread of its own; the command then ends as it would have.
BOOL WINAPI removeTempFilesAndEnd(DWORD) {
    removeTempFiles();
    return FALSE;
}

bool watch(const char* path) {
    static const bool caught = ::SetConsoleCtrlHandler(removeTempFilesAndEnd, TRUE) != 0;
    static_cast<void>(caught);
    return watchTempFile(path);
}

Failure systemFailure() {
    return {Failure::System, errnoFor(::GetLastError()), ""};
}

bool separator(char c) {
    return c == '\\' || c == '/';
}

// The folder and the name joined as the system reads them.
std::string joined(const std::string& folder, const std::string& name) {
    return !folder.empty() && separator(folder.back()) ? folder + name : folder + "\\" + name;
}

std::string fullPath(const std::string& path) {
    std::string full(MAX_PATH, '\0');
    for (;;) {
        const DWORD n =
            ::GetFullPathNameA(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0) return "";
        const bool fits = n < full.size();
        full.resize(n);
        if (fits) return full;
    }
}

// Where a link leads, as a plain path: the system's final name of the file
// without its \\?\ prefix.
std::string finalPath(const std::string& path, Failure& failure) {
    const HANDLE handle = ::CreateFileA(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        failure = systemFailure();
        return "";
    }
    std::string text(MAX_PATH, '\0');
    DWORD n = 0;
    for (;;) {
        n = ::GetFinalPathNameByHandleA(handle, text.data(), static_cast<DWORD>(text.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0 || n < text.size()) break;
        text.resize(n + 1);
    }
    if (n == 0) failure = systemFailure();
    ::CloseHandle(handle);
    text.resize(n);
    if (text.compare(0, 8, "\\\\?\\UNC\\") == 0) return "\\\\" + text.substr(8);
    if (text.compare(0, 4, "\\\\?\\") == 0) return text.substr(4);
    return text;
}

// What is at a path now: nothing (ERROR_FILE_NOT_FOUND), or its attributes and
// number of names.
struct Present {
    bool exists = false;
    DWORD attributes = 0;
    DWORD links = 0;
};
std::optional<Present> presentAt(const std::string& path, Failure& failure) {
    const HANDLE handle = ::CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        if (::GetLastError() == ERROR_FILE_NOT_FOUND) return Present{};
        failure = systemFailure();
        return std::nullopt;
    }
    FILE_BASIC_INFO basic;
    FILE_STANDARD_INFO standard;
    const bool told =
        ::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) &&
        ::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard);
    if (!told) failure = systemFailure();
    ::CloseHandle(handle);
    if (!told) return std::nullopt;
    return Present{true, basic.FileAttributes, standard.NumberOfLinks};
}

// ".pelrec" and six letters or digits, from the clock and the process.
std::string tempName(unsigned attempt) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    unsigned long long mix = static_cast<unsigned long long>(now.QuadPart) ^
                             (static_cast<unsigned long long>(::GetCurrentProcessId()) << 20) ^
                             (static_cast<unsigned long long>(attempt) << 48);
    std::string name = ".pelrec";
    for (int i = 0; i < 6; ++i) {
        mix = mix * 6364136223846793005ull + 1442695040888963407ull;
        name += kLetters[(mix >> 33) % (sizeof kLetters - 1)];
    }
    return name;
}

// A new file at folder\name, for reading and writing; tries other names while
// one is taken.
FileDescriptor createTemp(const std::string& folder, DWORD flags, std::string& path) {
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        path = joined(folder, tempName(attempt));
        const HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                                            nullptr, CREATE_NEW, flags, nullptr);
        if (handle != INVALID_HANDLE_VALUE) return descriptorOf(handle, _O_RDWR);
        if (::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    errno = errnoFor(::GetLastError());
    return FileDescriptor();
}

} // namespace

void removeTempFiles() noexcept {
    forEachTempFile([](const char* path) { ::DeleteFileA(path); });
}

// A link (a reparse point) leads to its file, which is replaced; the link stays.
std::optional<OutputTarget> findTarget(const std::string& path, Failure& failure) {
    std::string full = fullPath(path);
    if (full.empty()) {
        failure = systemFailure();
        return std::nullopt;
    }
    const DWORD attributes = ::GetFileAttributesA(full.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        full = finalPath(full, failure);
        if (full.empty()) return std::nullopt;
    }
    // A device (NUL, CON, COM1) has no folder: it is written in place.
    if (full.compare(0, 4, "\\\\.\\") == 0) {
        if (std::optional<FileStatus> device = statusOf(full.c_str()))
            return OutputTarget{"\\\\.", full.substr(4), device};
        failure = {Failure::System, errno, ""};
        return std::nullopt;
    }
    const std::size_t at = full.find_last_of("\\/");
    if (at == std::string::npos || at + 1 == full.size()) {
        failure = {Failure::System, EISDIR, ""};
        return std::nullopt;
    }
    OutputTarget target;
    target.name = full.substr(at + 1);
    // A drive's root keeps its backslash: "C:" alone is a current folder.
    target.folder = full.substr(0, at + (at > 0 && full[at - 1] == ':' ? 1 : 0));
    const std::optional<FileStatus> folder = statusOf(target.folder.c_str());
    if (!folder || folder->kind != FileKind::Directory) {
        failure = {Failure::System, folder ? ENOTDIR : errno, ""};
        return std::nullopt;
    }
    if (std::optional<FileStatus> file = statusOf(full.c_str())) {
        target.file = file;
    } else if (errno != ENOENT) {
        failure = {Failure::System, errno, ""};
        return std::nullopt;
    }
    return target;
}

Replacement::Replacement(OutputTarget target, std::string label, FileDescriptor folder,
                         FileDescriptor temp, std::unique_ptr<char[]> tempPath)
    : target_(std::move(target)), label_(std::move(label)), folder_(std::move(folder)),
      temp_(std::move(temp)), tempPath_(std::move(tempPath)) {}

// Others may hold the file open: it goes when the last of them closes it.
void Replacement::drop() {
    if (!tempPath_) return;
    ::DeleteFileA(tempPath_.get());
    unwatchTempFile(tempPath_.get());
    tempPath_.reset();
}

std::optional<Replacement> Replacement::begin(const OutputTarget& target, std::string label,
                                              Failure& failure) {
    const std::optional<Present> present = presentAt(joined(target.folder, target.name), failure);
    if (!present) return std::nullopt;
    if (present->exists != target.file.has_value() ||
        (present->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        failure = {Failure::Changed, 0, ""};
        return std::nullopt;
    }
    // The read-only attribute, which opening the file for writing would meet.
    if (present->exists && (present->attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        failure = {Failure::WriteProtected, 0, ""};
        return std::nullopt;
    }
    if (present->links > 1) {
        failure = {Failure::HardLinks, 0, ""};
        return std::nullopt;
    }
    std::string path;
    FileDescriptor temp = createTemp(target.folder, FILE_ATTRIBUTE_NORMAL, path);
    if (temp.valid()) {
        std::unique_ptr<char[]> watched(new char[path.size() + 1]);
        std::memcpy(watched.get(), path.c_str(), path.size() + 1);
        if (watch(watched.get()))
            return Replacement(target, std::move(label), FileDescriptor(), std::move(temp),
                               std::move(watched));
        ::DeleteFileA(path.c_str());
        errno = EMFILE;
    }
    failure = {Failure::Folder, errno, target.folder};
    return std::nullopt;
}

// ReplaceFile gives the new file the old one's attributes when it takes its
// place; here only that the target is still a file.
bool Replacement::giveAttributes(Failure& failure) {
    if (!target_.file) return true;
    const std::optional<Present> present = presentAt(joined(target_.folder, target_.name), failure);
    if (!present) return false;
    if ((present->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        failure = {Failure::Changed, 0, ""};
        return false;
    }
    return true;
}

bool Replacements::addOne(Replacement&& replacement, Failure& failure) {
    if (!replacement.giveAttributes(failure)) return false;
    pending_.push_back(std::move(replacement));
    return true;
}

// Each new file on the disk before it is renamed, so that after a crash a
// target holds its old bytes or all of the new, never a part.
std::vector<std::pair<std::size_t, Failure>> Replacements::putAllInPlace() {
    std::vector<std::pair<std::size_t, Failure>> failures;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        Replacement& r = pending_[i];
        const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(r.temp_.get()));
        if (!::FlushFileBuffers(handle)) {
            failures.emplace_back(i, systemFailure());
            continue;
        }
        if (!r.temp_.close()) {
            failures.emplace_back(i, Failure{Failure::System, errno, ""});
            continue;
        }
        const std::string target = joined(r.target_.folder, r.target_.name);
        bool placed = false;
        if (r.target_.file) {
            placed = ::ReplaceFileA(target.c_str(), r.tempPath_.get(), nullptr,
                                    REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                                    nullptr, nullptr) != 0;
            // Gone meanwhile: the new file stands alone.
            if (!placed && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
                failures.emplace_back(i, systemFailure());
                continue;
            }
        }
        if (!placed && !::MoveFileExA(r.tempPath_.get(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
            failures.emplace_back(i, ::GetLastError() == ERROR_ALREADY_EXISTS
                                         ? Failure{Failure::Changed, 0, ""}
                                         : systemFailure());
            continue;
        }
        unwatchTempFile(r.tempPath_.get());
        r.tempPath_.reset();
    }
    return failures;
}

// TMPDIR, else the system's folder for temporary files (TMP, TEMP, ...).
FileDescriptor privateTempFile(Failure& failure) {
    const char* named = std::getenv("TMPDIR");
    std::string folder;
    if (named != nullptr && *named != '\0') {
        folder = named;
    } else {
        char system[MAX_PATH + 1];
        const DWORD n = ::GetTempPathA(sizeof system, system);
        folder.assign(system, n > 0 && n <= MAX_PATH ? n : 0);
        if (folder.size() > 1 && separator(folder.back()) && folder[folder.size() - 2] != ':')
            folder.pop_back();
    }
    std::string path;
    FileDescriptor fd =
        createTemp(folder, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, path);
    if (!fd.valid()) failure = {Failure::Folder, errno, folder};
    return fd;
}

} // namespace pelrec
