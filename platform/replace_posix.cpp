// SPDX-License-Identifier: MIT
// The POSIX side of replacing an output.
#include "platform/replace.h"

#include "platform/system_posix.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

namespace pelrec {
namespace {

// ---- Where a name leads ----------------------------------------------------

// A path as its components, absolute or from the current folder; ".." only
// at the start of a relative one.
struct Folder {
    bool absolute = false;
    std::vector<std::string> names;

    std::string path() const {
        std::string text;
        for (const std::string& name : names) text += (text.empty() && !absolute ? "" : "/") + name;
        return !text.empty() ? text : absolute ? "/" : ".";
    }
    // The name in this folder, spelt as the user would: "a/b", not "./a/b".
    std::string with(const std::string& name) const {
        if (!absolute && names.empty()) return name;
        const std::string folder = path();
        return folder == "/" ? "/" + name : folder + "/" + name;
    }
    void up() {
        if (!names.empty() && names.back() != "..")
            names.pop_back();
        else if (!absolute)
            names.push_back("..");
    }
};

// Pushes the names of a path so that the first comes off the back first.
void pushNames(const std::string& path, std::vector<std::string>& todo) {
    std::size_t end = path.size();
    while (end > 0) {
        const std::size_t slash = path.rfind('/', end - 1);
        const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
        if (end > begin) todo.push_back(path.substr(begin, end - begin));
        if (slash == std::string::npos) break;
        end = slash;
    }
}

// The kernel's protected_symlinks rule: in a sticky folder that everyone may
// write, only a link of the follower's or of the folder's owner is followed.
bool mayFollow(const std::string& folder, const struct stat& link) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return false;
    const bool shared = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
    return !shared || link.st_uid == ::geteuid() || link.st_uid == info.st_uid;
}

std::string linkText(const std::string& path) {
    std::string text(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return text;
}

// ---- Attributes -----------------------------------------------------------

struct AclHolder {
    acl_t acl;
    ~AclHolder() {
        if (acl != nullptr) acl_free(acl);
    }
};

// The permissions of the owning group's entry of an ACL, as mode bits.
mode_t groupEntryBits(acl_t acl) {
    acl_entry_t entry;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1;
         which = ACL_NEXT_ENTRY) {
        acl_tag_t tag;
        acl_permset_t permissions;
        if (acl_get_tag_type(entry, &tag) != 0 || tag != ACL_GROUP_OBJ ||
            acl_get_permset(entry, &permissions) != 0)
            continue;
        return static_cast<mode_t>((acl_get_perm(permissions, ACL_READ) == 1 ? S_IRGRP : 0) |
                                   (acl_get_perm(permissions, ACL_WRITE) == 1 ? S_IWGRP : 0) |
                                   (acl_get_perm(permissions, ACL_EXECUTE) == 1 ? S_IXGRP : 0));
    }
    return 0;
}

// The old file's access ACL onto the new one, whose mode is set already. Where
// the ACL cannot be set, the group's bits come from the old group entry, not
// from the mask, which may allow more.
bool copyAccessAcl(const std::string& old, int fd, mode_t mode) {
    const AclHolder acl{acl_get_file(old.c_str(), ACL_TYPE_ACCESS)};
    if (acl.acl == nullptr) return true; // a file system without ACLs
    const bool extended = acl_equiv_mode(acl.acl, nullptr) != 0;
    // A minimal ACL is the mode itself; the new file needs it only when its
    // folder's default ACL gave it entries of its own.
    if (!extended && acl_extended_fd(fd) != 1) return true;
    if (acl_set_fd(fd, acl.acl) == 0) return true;
    if (!extended) return false;
    return ::fchmod(fd, (mode & ~static_cast<mode_t>(S_IRWXG)) | groupEntryBits(acl.acl)) == 0;
}

// ---- Temporary names --------------------------------------------------------

// ".pelrec" and six letters or digits: short, so that beside a name of
// NAME_MAX characters there is still room for it.
std::string tempName() {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char noise[6];
    if (::getrandom(noise, sizeof noise, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof noise)) {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        unsigned long mix = static_cast<unsigned long>(now.tv_nsec) ^
                            (static_cast<unsigned long>(::getpid()) << 16);
        for (unsigned char& byte : noise) {
            byte = static_cast<unsigned char>(mix);
            mix = mix * 6364136223846793005ul + 1442695040888963407ul;
        }
    }
    std::string name = ".pelrec";
    for (const unsigned char byte : noise) name += kLetters[byte % (sizeof kLetters - 1)];
    return name;
}

} // namespace

std::optional<OutputTarget> findTarget(const std::string& path, Failure& failure) {
    Folder done;
    done.absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> todo;
    pushNames(path, todo);
    int links = 0;
    while (!todo.empty()) {
        const std::string name = todo.back();
        todo.pop_back();
        if (name == ".") continue;
        if (name == "..") {
            done.up();
            continue;
        }
        const std::string candidate = done.with(name);
        struct stat info {};
        if (::lstat(candidate.c_str(), &info) != 0) {
            if (errno == ENOENT && todo.empty()) return OutputTarget{done.path(), name, {}};
            failure = {Failure::System, errno, ""};
            return std::nullopt;
        }
        if (S_ISLNK(info.st_mode)) {
            if (++links > 40) {
                failure = {Failure::System, ELOOP, ""};
                return std::nullopt;
            }
            if (!mayFollow(done.path(), info)) {
                failure = {Failure::ForeignLink, 0, candidate};
                return std::nullopt;
            }
            const std::string target = linkText(candidate);
            if (!target.empty() && target[0] == '/') done = Folder{true, {}};
            pushNames(target, todo);
            continue;
        }
        if (todo.empty()) return OutputTarget{done.path(), name, statusFrom(info)};
        if (!S_ISDIR(info.st_mode)) {
            failure = {Failure::System, ENOTDIR, ""};
            return std::nullopt;
        }
        done.names.push_back(name);
    }
    failure = {Failure::System, EISDIR, ""};
    return std::nullopt;
}

Replacement::Replacement(OutputTarget target, std::string label, FileDescriptor folder,
                         FileDescriptor temp, std::unique_ptr<char[]> tempPath,
                         const TempFileWatch* watch)
    : target_(std::move(target)), label_(std::move(label)), folder_(std::move(folder)),
      temp_(std::move(temp)), tempPath_(std::move(tempPath)), watch_(watch) {
    if (!tempPath_) return; // no name yet
    const char* slash = std::strrchr(tempPath_.get(), '/');
    tempName_ = slash != nullptr ? slash + 1 : tempPath_.get();
}

void Replacement::drop() {
    if (!tempPath_) return;
    ::unlinkat(folder_.get(), tempName_.c_str(), 0);
    unwatch();
    tempPath_.reset();
}

namespace {

// A file without a name in the folder, where the file system makes them and
// /proc can give it one later; else invalid, errno EOPNOTSUPP.
FileDescriptor namelessFile(const FileDescriptor& folder, mode_t mode) {
    if (::access("/proc/self/fd", X_OK) != 0) {
        errno = EOPNOTSUPP;
        return FileDescriptor();
    }
    return FileDescriptor(::openat(folder.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode));
}

// A name for a nameless file, beside the target; false if it cannot have one.
bool giveName(const FileDescriptor& folder, const FileDescriptor& file, std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(file.get());
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = tempName();
        if (::linkat(AT_FDCWD, self.c_str(), folder.get(), name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST) break;
    }
    name.clear();
    return false;
}

} // namespace

std::optional<Replacement> Replacement::begin(const OutputTarget& target, std::string label,
                                              Failure& failure, const TempFileWatch* watch) {
    FileDescriptor folder(::open(target.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat folderInfo {};
    if (!folder.valid() || ::fstat(folder.get(), &folderInfo) != 0) {
        failure = {Failure::System, errno, ""};
        return std::nullopt;
    }
    struct stat info {};
    const bool exists =
        ::fstatat(folder.get(), target.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists != target.file.has_value() || (exists && !S_ISREG(info.st_mode))) {
        failure = {Failure::Changed, 0, ""};
        return std::nullopt;
    }
    // A file the caller could not open for writing is not replaced either, as
    // the kernel decides it for the effective user: mode, ACL, root's rights.
    // Other answers (a read-only file system, an immutable file) show where
    // the file is made or renamed.
    if (exists &&
        ::faccessat(folder.get(), target.name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) !=
            0 &&
        errno == EACCES) {
        failure = {Failure::WriteProtected, 0, ""};
        return std::nullopt;
    }
    if (exists && info.st_nlink > 1) {
        failure = {Failure::HardLinks, 0, ""};
        return std::nullopt;
    }
    if (exists && info.st_dev != folderInfo.st_dev) {
        failure = {Failure::MountPoint, 0, ""};
        return std::nullopt;
    }

    // A new file is made as any program's would be, with the umask or the
    // folder's default ACL; one that replaces a file is private until it
    // takes that file's attributes.
    const mode_t mode = exists ? 0600 : 0666;
    if (watch == nullptr) {
        FileDescriptor temp = namelessFile(folder, mode);
        if (temp.valid())
            return Replacement(target, std::move(label), std::move(folder), std::move(temp),
                               nullptr, nullptr);
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            failure = {Failure::Folder, errno, target.folder};
            return std::nullopt;
        }
        // A file system without nameless files: a name, as for the command.
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = tempName();
        FileDescriptor temp(::openat(folder.get(), name.c_str(),
                                     O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!temp.valid() && errno == EEXIST) continue;
        if (!temp.valid()) break;
        const std::string path = target.folder + "/" + name;
        std::unique_ptr<char[]> watched(new char[path.size() + 1]);
        std::memcpy(watched.get(), path.c_str(), path.size() + 1);
        if (watch != nullptr && !watch->watch(watched.get())) {
            ::unlinkat(folder.get(), name.c_str(), 0);
            errno = EMFILE;
            break;
        }
        return Replacement(target, std::move(label), std::move(folder), std::move(temp),
                           std::move(watched), watch);
    }
    failure = {Failure::Folder, errno, target.folder};
    return std::nullopt;
}

bool Replacement::giveAttributes(Failure& failure) {
    if (!target_.file) return true; // new: as made
    struct stat old {};
    if (::fstatat(folder_.get(), target_.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return true; // gone meanwhile: the new file stands alone
        failure = {Failure::System, errno, ""};
        return false;
    }
    if (!S_ISREG(old.st_mode)) {
        failure = {Failure::Changed, 0, ""};
        return false;
    }
    struct stat mine {};
    if (::fstat(temp_.get(), &mine) != 0) {
        failure = {Failure::System, errno, ""};
        return false;
    }
    // The old owner and group where the caller may give them (root may; others
    // may give a group they belong to).
    if ((mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) &&
        ::fchown(temp_.get(), old.st_uid, old.st_gid) != 0)
        ::fchown(temp_.get(), static_cast<uid_t>(-1), old.st_gid);
    if (::fstat(temp_.get(), &mine) != 0) {
        failure = {Failure::System, errno, ""};
        return false;
    }
    mode_t mode = old.st_mode & 07777;
    if (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid)
        mode &= static_cast<mode_t>(~(S_ISUID | S_ISGID | S_ISVTX));
    if (::fchmod(temp_.get(), mode) != 0 || !copyAccessAcl(target_.path(), temp_.get(), mode)) {
        failure = {Failure::System, errno, ""};
        return false;
    }
    return true;
}

bool Replacements::addOne(Replacement&& replacement, Failure& failure) {
    if (!replacement.giveAttributes(failure)) return false;
    // Once there are several, each new file starts on its way to the disk while
    // the command goes on. One alone is synced at once, where the extra call
    // would only add a wait.
    const auto startWriting = [](const Replacement& r) {
        ::sync_file_range(r.temp_.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    };
    if (pending_.size() == 1) startWriting(pending_.front());
    if (!pending_.empty()) startWriting(replacement);
    pending_.push_back(std::move(replacement));
    return true;
}

// Several new files reach the disk in one trip for each file system they lie
// on: a syncfs, where a data sync per file would wait for the disk once each.
// Which of them it covered; one file alone gets its own data sync.
std::vector<bool> Replacements::syncFileSystems() {
    std::vector<bool> synced(pending_.size(), false);
    if (pending_.size() < 2) return synced;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        if (synced[i]) continue;
        const std::optional<FileStatus> first = statusOf(pending_[i].temp_);
        if (!first || ::syncfs(pending_[i].temp_.get()) != 0) continue;
        for (std::size_t j = i; j < pending_.size(); ++j) {
            const std::optional<FileStatus> other = statusOf(pending_[j].temp_);
            synced[j] = synced[j] || (other && other->id.device == first->id.device);
        }
    }
    return synced;
}

bool Replacement::moveIntoPlace(bool synced, Failure& failure) {
    if (!synced && ::fdatasync(temp_.get()) != 0) {
        failure = {Failure::System, errno, ""};
        return false;
    }
    // A nameless file gets its name only now, for the rename: were the
    // process killed in between, that name would be all that is left.
    std::string named;
    if (!tempPath_ && !giveName(folder_, temp_, named)) {
        failure = {Failure::Folder, errno, target_.folder};
        return false;
    }
    const std::string& name = tempPath_ ? tempName_ : named;
    if (!temp_.close() ||
        ::renameat(folder_.get(), name.c_str(), folder_.get(), target_.name.c_str()) != 0) {
        failure = errno == EBUSY ? Failure{Failure::MountPoint, 0, ""}
                                 : Failure{Failure::System, errno, ""};
        if (!tempPath_) ::unlinkat(folder_.get(), named.c_str(), 0);
        return false;
    }
    unwatch();
    tempPath_.reset();
    return true;
}

bool Replacement::putInPlace(Failure& failure) {
    if (!giveAttributes(failure) || !moveIntoPlace(false, failure)) return false;
    if (::fsync(folder_.get()) != 0 && errno != EINVAL) {
        failure = {Failure::System, errno, ""};
        return false;
    }
    return true;
}

std::vector<std::pair<std::size_t, Failure>> Replacements::putAllInPlace() {
    std::vector<std::pair<std::size_t, Failure>> failures;
    std::vector<bool> renamed(pending_.size(), false);
    // Every new file's bytes on the disk before any rename, so that after a
    // crash a target holds its old bytes or all of the new, never a part.
    const std::vector<bool> synced = syncFileSystems();
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        Failure failure;
        renamed[i] = pending_[i].moveIntoPlace(synced[i], failure);
        if (!renamed[i]) failures.emplace_back(i, failure);
    }
    // Then each folder once: the renames last.
    std::vector<FileId> folders;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        if (!renamed[i]) continue;
        const std::optional<FileStatus> folder = statusOf(pending_[i].folder_);
        if (!folder) continue;
        bool seen = false;
        for (const FileId& id : folders) seen = seen || id == folder->id;
        if (seen) continue;
        folders.push_back(folder->id);
        if (::fsync(pending_[i].folder_.get()) != 0 && errno != EINVAL)
            failures.emplace_back(i, Failure{Failure::System, errno, ""});
    }
    return failures;
}

FileDescriptor privateTempFile(Failure& failure) {
    const char* named = std::getenv("TMPDIR");
    const std::string folder = named != nullptr && *named != '\0' ? named : "/tmp";
    FileDescriptor fd(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (!fd.valid() && (errno == EOPNOTSUPP || errno == EISDIR)) {
        // A file system without nameless files: a name, gone at once.
        std::string pattern = folder + "/pelrecXXXXXX";
        fd = FileDescriptor(::mkostemp(pattern.data(), O_CLOEXEC));
        if (fd.valid()) ::unlink(pattern.c_str());
    }
    if (!fd.valid()) failure = {Failure::Folder, errno, folder};
    return fd;
}

} // namespace pelrec
