// SPDX-License-Identifier: MIT
// Replacing an output as careful tools do. The new bytes go into a temporary
// file beside the target; once complete it gets the old file's owner, group,
// mode and access ACL where the caller may set them (never a setuid, setgid or
// sticky bit for another owner), reaches the disk, and is renamed over the
// target. Until then the target is as it was; on any failure the temporary
// file goes. The command and the four exports replace their outputs so.
//
// A temporary file the caller watches (TempFileWatch: the command, whose
// handlers remove them when a signal ends it) has a short name from the start.
// One nobody watches (an export's: a library installs no handlers) has no name
// until it is put in place, where the system allows (Linux's O_TMPFILE), so
// that nothing is left of it even when the process is killed.
#ifndef PELREC_REPLACE_H
#define PELREC_REPLACE_H

#include "platform/system.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelrec {

// Why an output cannot be replaced.
struct Failure {
    enum Why {
        None,
        System,      // error says why
        ForeignLink, // a link in a shared sticky folder that neither the caller nor the
                     // folder's owner made: never followed (path names it)
        Folder,      // no temporary file can be made in the target's folder (error)
        HardLinks,   // the target has other names, which a new file would part from it
        MountPoint,  // a file is mounted over the target
        Changed,     // the target changed into something else meanwhile
        // The caller could not open the target for writing.
        WriteProtected,
    };
    Why why = None;
    int error = 0;
    std::string path; // ForeignLink: the link; Folder: the folder
};

// What an output's name leads to, every link on the way followed as the
// kernel's protected_symlinks rule allows. A link whose target is missing
// leads to that target: the link stays and its target is created.
struct OutputTarget {
    std::string folder;             // the folder that holds the target, or will
    std::string name;               // the target's name in it
    std::optional<FileStatus> file; // what is there now; nothing for a new file
    std::string path() const { return folder + "/" + name; }
};
std::optional<OutputTarget> findTarget(const std::string& path, Failure& failure);

// Told of each named temporary file while it exists, and when it goes.
struct TempFileWatch {
    bool (*watch)(const char* path); // false: no room to watch it
    void (*unwatch)(const char* path);
};

class Replacement {
  public:
    // Makes the temporary file beside the target; label is what messages
    // call the output.
    static std::optional<Replacement> begin(const OutputTarget& target, std::string label,
                                            Failure& failure, const TempFileWatch* watch = nullptr);
    ~Replacement();
    Replacement(Replacement&& other) noexcept;
    Replacement& operator=(Replacement&&) = delete;
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // The temporary file, to be written from its start.
    const FileDescriptor& file() const { return temp_; }
    const OutputTarget& target() const { return target_; }
    const std::string& label() const { return label_; }

    // The finished file alone, with the old file's attributes, on the disk and
    // in place; false and why if not. Allocates nothing once it is in place.
    bool putInPlace(Failure& failure);

  private:
    friend class Replacements;
    Replacement(OutputTarget target, std::string label, FileDescriptor folder, FileDescriptor temp,
                std::unique_ptr<char[]> tempPath, const TempFileWatch* watch);
    bool giveAttributes(Failure& failure);
    // On the disk (unless synced already) and renamed over the target.
    bool moveIntoPlace(bool synced, Failure& failure);
    void drop();
    void unwatch();

    OutputTarget target_;
    std::string label_;
    FileDescriptor folder_;
    FileDescriptor temp_;
    std::unique_ptr<char[]> tempPath_; // removed on the way out unless put in place
    std::string tempName_;             // empty while it has no name
    const TempFileWatch* watch_;
};

// The finished replacements of one command, put in place together, so that
// several outputs share their trips to the disk. Dropped unless put in place.
class Replacements {
  public:
    static constexpr std::size_t kMaxPending = 64;

    // Takes a finished replacement: gives it the old file's attributes and
    // starts it on its way to the disk. It goes in place with the next
    // putInPlace(), called by add() itself when kMaxPending are waiting.
    // Failures are told to failed(label, failure), here and in putInPlace();
    // a replacement that fails here stays with the caller.
    template <class Failed> bool add(Replacement&& replacement, Failed failed) {
        Failure failure;
        if (!addOne(std::move(replacement), failure)) {
            failed(replacement.label(), failure);
            return false;
        }
        return pending_.size() < kMaxPending || putInPlace(failed);
    }

    // Every waiting replacement on the disk and renamed over its target, and
    // their folders on the disk: a finished output survives a crash from here.
    template <class Failed> bool putInPlace(Failed failed) {
        std::vector<std::pair<std::size_t, Failure>> failures = putAllInPlace();
        for (const auto& [index, failure] : failures) failed(pending_[index].label(), failure);
        pending_.clear();
        return failures.empty();
    }

  private:
    bool addOne(Replacement&& replacement, Failure& failure);
    std::vector<bool> syncFileSystems();
    std::vector<std::pair<std::size_t, Failure>> putAllInPlace();

    std::vector<Replacement> pending_;
};

// A file of the process's own in the temporary folder (TMPDIR, else /tmp),
// without a name from the start, so that nothing is ever left behind. Invalid
// when none can be made: failure names the folder.
FileDescriptor privateTempFile(Failure& failure);

} // namespace pelrec

#endif
