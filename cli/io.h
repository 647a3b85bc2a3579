// SPDX-License-Identifier: MIT
// The command's inputs and outputs. An input is read as often as the command
// needs (strict check, ROM size, conversion), so standard input and other
// streams are first copied into a private temporary file. An output is written
// into a temporary file and put in place only when everything has succeeded.
#ifndef PELREC_CLI_IO_H
#define PELREC_CLI_IO_H

#include "convert.h"
#include "files.h"

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace pelrec::cli {

// The name messages use for "-".
std::string displayName(const std::string& path);

// A file of its own in the system's temporary directory, already unlinked, so
// that nothing is ever left behind. Invalid (errno set) if none can be made.
FileDescriptor privateTempFile();

// Another descriptor of an open file, at its start, for one reader or writer.
FileDescriptor reopenAtStart(const FileDescriptor& fd);
// A fresh reading of an open file from its start.
InFile readFromStart(const FileDescriptor& fd, InputMode mode);

class Source {
  public:
    // Opens the input ("-" is standard input); complains and gives nothing on failure.
    static std::optional<Source> open(const std::string& path);

    const std::string& name() const { return name_; }
    InFile read(InputMode mode) const { return readFromStart(fd_, mode); }
    // Up to n bytes from the start, for telling the format.
    std::string head(std::size_t n) const;
    bool isFile(dev_t device, ino_t inode) const { return device_ == device && inode_ == inode; }

  private:
    Source(FileDescriptor fd, std::string name, dev_t device, ino_t inode)
        : fd_(std::move(fd)), name_(std::move(name)), device_(device), inode_(inode) {}

    FileDescriptor fd_;
    std::string name_;
    dev_t device_;
    ino_t inode_;
};

// Where one output goes: a temporary file beside a regular (or new) target,
// renamed over it with the old file's mode; a private temporary file copied to
// standard output ("-") or into a target that is not a regular file. Until
// commit() the target is untouched, and a destination given up removes its
// temporary file.
// The input's format: as named, else by its name's extension, else by its content.
Format formatOf(const Source& source, const std::string& path, std::optional<Format> named);

class Destination {
  public:
    // Complains and gives nothing when the output cannot be made, or is the input.
    static std::optional<Destination> open(const std::string& path, const Source& input);
    ~Destination();
    Destination(Destination&& other) noexcept;
    Destination& operator=(Destination&&) = delete;
    Destination(const Destination&) = delete;
    Destination& operator=(const Destination&) = delete;

    const std::string& name() const { return name_; }
    // A descriptor of the temporary file for one writer, at its start.
    FileDescriptor writer() const;
    // Puts the finished output in place; complains on failure.
    bool commit();

  private:
    Destination(std::string name, std::string target, FileDescriptor fd)
        : name_(std::move(name)), target_(std::move(target)), fd_(std::move(fd)) {}
    bool copyTo(int out);

    std::string name_;   // as messages show it
    std::string target_; // the file renamed over or copied into; "" for standard output
    FileDescriptor fd_;
    std::string temp_; // the temporary file beside the target, "" for a private one
    mode_t mode_ = 0;
};

} // namespace pelrec::cli

#endif
