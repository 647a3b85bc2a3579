// SPDX-License-Identifier: MIT
// The Windows side of replacing an output. The temporary file is flushed to
// the disk and closed, then takes the target's place with ReplaceFile, which
// keeps the old file's attributes, security and creation time, or with
// MoveFileEx for a new file. The command's temporary files are watched: Ctrl+C
// and the console's other ends remove them first.
#include "platform/replace.h"

#include "platform/system_windows.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace pelrec {
namespace {

Failure systemFailure() {
    return {Failure::System, errnoFor(::GetLastError()), ""};
}

Failure nameFailure() {
    return {Failure::System, errno, ""};
}

// Of a wide character: in a name of the ANSI code page a byte 0x5C may be the
// second half of a character.
bool separator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

bool endsInSeparator(const std::string& folder) {
    const std::optional<std::wstring> wide = wideOf(folder);
    return wide && !wide->empty() && separator(wide->back());
}

// The folder and the name joined as the system reads them.
std::string joined(const std::string& folder, const std::string& name) {
    return endsInSeparator(folder) ? folder + name : folder + "\\" + name;
}

// Wide calls on a name of the code page, which fail as if the system refused
// it when it has no wide form.
HANDLE openNamed(const std::string& path, DWORD access, DWORD disposition, DWORD flags) {
    const std::optional<std::wstring> name = systemName(path);
    if (!name) {
        ::SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    return ::CreateFileW(name->c_str(), access, kShareAll, nullptr, disposition, flags, nullptr);
}

std::wstring fullPath(const std::wstring& path) {
    const std::wstring full = fullPathOf(path);
    // The plain form: the long one is made again where it is needed.
    if (full.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + full.substr(8);
    if (full.compare(0, 4, L"\\\\?\\") == 0) return full.substr(4);
    return full;
}

// Where a link leads, as a plain path: the system's final name of the file
// without its \\?\ prefix.
std::wstring finalPath(const std::wstring& path, Failure& failure) {
    const HANDLE handle = ::CreateFileW(longForm(path).c_str(), 0, kShareAll, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        failure = systemFailure();
        return L"";
    }
    std::wstring text(MAX_PATH, L'\0');
    DWORD n = 0;
    for (;;) {
        n = ::GetFinalPathNameByHandleW(handle, text.data(), static_cast<DWORD>(text.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n == 0 || n < text.size()) break;
        text.resize(n + 1);
    }
    if (n == 0) failure = systemFailure();
    ::CloseHandle(handle);
    text.resize(n);
    if (text.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + text.substr(8);
    if (text.compare(0, 4, L"\\\\?\\") == 0) return text.substr(4);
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
    const HANDLE handle =
        openNamed(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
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
        const HANDLE handle = openNamed(path, GENERIC_READ | GENERIC_WRITE, CREATE_NEW, flags);
        if (handle != INVALID_HANDLE_VALUE) return descriptorOf(handle, _O_RDWR);
        if (::GetLastError() != ERROR_FILE_EXISTS) break;
    }
    errno = errnoFor(::GetLastError());
    return FileDescriptor();
}

} // namespace

// A link (a reparse point) leads to its file, which is replaced; the link stays.
// The name is split into its folder and file by its wide characters.
std::optional<OutputTarget> findTarget(const std::string& path, Failure& failure) {
    const std::optional<std::wstring> given = wideOf(path);
    if (!given) {
        failure = nameFailure();
        return std::nullopt;
    }
    std::wstring full = fullPath(*given);
    if (full.empty()) {
        failure = systemFailure();
        return std::nullopt;
    }
    const DWORD attributes = ::GetFileAttributesW(longForm(full).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        full = finalPath(full, failure);
        if (full.empty()) return std::nullopt;
    }
    // A device (NUL, CON, COM1) has no folder: it is written in place.
    if (full.compare(0, 4, L"\\\\.\\") == 0) {
        const std::optional<std::string> device = narrowOf(full.substr(4));
        std::optional<FileStatus> status;
        if (device) status = statusOf(("\\\\.\\" + *device).c_str());
        if (status) return OutputTarget{"\\\\.", *device, status};
        failure = {Failure::System, errno, ""};
        return std::nullopt;
    }
    const std::size_t at = full.find_last_of(L"\\/");
    if (at == std::wstring::npos || at + 1 == full.size()) {
        failure = {Failure::System, EISDIR, ""};
        return std::nullopt;
    }
    // A drive's root keeps its backslash: "C:" alone is a current folder.
    const std::optional<std::string> name = narrowOf(full.substr(at + 1));
    const std::optional<std::string> folderName =
        narrowOf(full.substr(0, at + (at > 0 && full[at - 1] == L':' ? 1 : 0)));
    if (!name || !folderName) {
        failure = nameFailure();
        return std::nullopt;
    }
    OutputTarget target;
    target.name = *name;
    target.folder = *folderName;
    const std::optional<FileStatus> folder = statusOf(target.folder.c_str());
    if (!folder || folder->kind != FileKind::Directory) {
        failure = {Failure::System, folder ? ENOTDIR : errno, ""};
        return std::nullopt;
    }
    if (std::optional<FileStatus> file = statusOf(joined(target.folder, target.name).c_str())) {
        target.file = file;
    } else if (errno != ENOENT) {
        failure = {Failure::System, errno, ""};
        return std::nullopt;
    }
    return target;
}

Replacement::Replacement(OutputTarget target, std::string label, FileDescriptor folder,
                         FileDescriptor temp, std::unique_ptr<char[]> tempPath,
                         const TempFileWatch* watch)
    : target_(std::move(target)), label_(std::move(label)), folder_(std::move(folder)),
      temp_(std::move(temp)), tempPath_(std::move(tempPath)), watch_(watch) {}

// Others may hold the file open: it goes when the last of them closes it.
void Replacement::drop() {
    if (!tempPath_) return;
    deleteNamed(tempPath_.get());
    unwatch();
    tempPath_.reset();
}

std::optional<Replacement> Replacement::begin(const OutputTarget& target, std::string label,
                                              Failure& failure, const TempFileWatch* watch) {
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
    // Nothing is written for a file that could not take its new bytes' place.
    if (present->exists && heldByAnother(joined(target.folder, target.name))) {
        failure = {Failure::System, EBUSY, ""};
        return std::nullopt;
    }
    std::string path;
    FileDescriptor temp = createTemp(target.folder, FILE_ATTRIBUTE_NORMAL, path);
    if (temp.valid()) {
        std::unique_ptr<char[]> watched(new char[path.size() + 1]);
        std::memcpy(watched.get(), path.c_str(), path.size() + 1);
        if (watch == nullptr || watch->watch(watched.get()))
            return Replacement(target, std::move(label), FileDescriptor(), std::move(temp),
                               std::move(watched), watch);
        deleteNamed(path.c_str());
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

bool Replacement::moveIntoPlace(bool, Failure& failure) {
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(temp_.get()));
    if (!::FlushFileBuffers(handle)) {
        failure = systemFailure();
        return false;
    }
    if (!temp_.close()) {
        failure = {Failure::System, errno, ""};
        return false;
    }
    // Both names came from wide ones: they have wide forms.
    const std::string named = joined(target_.folder, target_.name);
    const std::wstring target = systemName(named).value_or(L"");
    const std::wstring temp = systemName(tempPath_.get()).value_or(L"");
    bool placed = false;
    if (target_.file) {
        placed = ::ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                                REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                                nullptr, nullptr) != 0;
        // Gone meanwhile: the new file stands alone. Opened meanwhile by
        // another program: told as that.
        if (!placed && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
            const Failure failed = systemFailure();
            failure = heldByAnother(named) ? Failure{Failure::System, EBUSY, ""} : failed;
            return false;
        }
    }
    if (!placed && !::MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        failure = ::GetLastError() == ERROR_ALREADY_EXISTS ? Failure{Failure::Changed, 0, ""}
                                                           : systemFailure();
        return false;
    }
    unwatch();
    tempPath_.reset();
    return true;
}

bool Replacement::putInPlace(Failure& failure) {
    return giveAttributes(failure) && moveIntoPlace(false, failure);
}

// Each new file on the disk before it is renamed, so that after a crash a
// target holds its old bytes or all of the new, never a part.
std::vector<std::pair<std::size_t, Failure>> Replacements::putAllInPlace() {
    std::vector<std::pair<std::size_t, Failure>> failures;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        Failure failure;
        if (!pending_[i].moveIntoPlace(false, failure)) failures.emplace_back(i, failure);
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
        wchar_t system[MAX_PATH + 1];
        const DWORD n = ::GetTempPathW(MAX_PATH + 1, system);
        std::wstring wide(system, n > 0 && n <= MAX_PATH ? n : 0);
        if (wide.size() > 1 && separator(wide.back()) && wide[wide.size() - 2] != L':')
            wide.pop_back();
        folder = narrowOf(wide).value_or("");
    }
    std::string path;
    FileDescriptor fd =
        createTemp(folder, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, path);
    if (!fd.valid()) failure = {Failure::Folder, errno, folder};
    return fd;
}

} // namespace pelrec
