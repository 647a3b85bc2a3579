// SPDX-License-Identifier: MIT
// The command's inputs and outputs, on the library's files. An input is read
// in one pass where it is a stream, and as often as needed where it is a file.
// An output is written into a temporary file first, and replaces its target
// (or goes to standard output, a device or a FIFO) only when it is finished.
#ifndef PELREC_CLI_IO_H
#define PELREC_CLI_IO_H

#include "cli/replace.h"
#include "library/convert.h"
#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelrec::cli {

// The name messages use for "-".
std::string displayName(const std::string& path);

// The most of a stream that is held in memory for a reader that needs it whole.
constexpr std::size_t kMaxHeldStream = std::size_t{64} << 20;

class Source {
  public:
    // Opens the input ("-" is standard input); complains and gives nothing on failure.
    static std::optional<Source> open(const std::string& path);

    const std::string& name() const { return name_; }
    FileId id() const { return id_; }

    // Whether read() may be called again and size() is known: a regular file,
    // or a stream held whole.
    bool rereadable() const { return !stream_; }
    // The bytes of a file or of a stream held whole; 0 for another stream.
    std::uint64_t size() const;

    // Up to n of the first bytes, for telling the format, without using them
    // up: read() still delivers them. Reads a stream until it has n bytes or
    // ends.
    std::string_view head(std::size_t n);

    // Reads ahead once more, unless limit bytes are read ahead already or the
    // input has ended, and gives all that is read ahead (a file's first limit
    // bytes at once); whole tells whether that is all of the input. For a
    // guess that may be made before a slow stream has sent its head.
    std::string_view readAhead(std::size_t limit, bool& whole);

    // The input from its start, as the mode delivers it. A stream can be read
    // so only once.
    InFile read(InputMode mode);

    // Reads a stream whole into memory for a reader that needs its size first,
    // as long as it holds at most limit bytes; complains and false past that.
    bool hold(std::size_t limit);

  private:
    Source(FileDescriptor fd, std::string name, FileId id, std::uint64_t size, bool stream);
    bool readHead(std::size_t n, std::size_t limit);

    FileDescriptor fd_;
    std::string name_;
    FileId id_;
    std::uint64_t size_; // a file's, when opened
    bool stream_;
    bool held_ = false;
    bool ended_ = false;                // a stream has been read ahead to its end
    std::shared_ptr<std::string> head_; // what a stream gave so far
};

class Outputs;

// Where one output goes. Until commit() nothing but a temporary file is
// written: one beside a regular (or new) target, renamed over it, or a private
// one copied to standard output, to a device or FIFO, or to a standard stream
// or descriptor named as the output. A destination given up removes its
// temporary file.
class Destination {
  public:
    const std::string& name() const { return name_; }

    // The temporary file, emptied, for one writer from its start; may be asked
    // for again to write the output anew.
    OutFile writer(OutputMode mode);

    // Finishes the output: written to its stream now, or put in place with
    // the command's other replacements at the latest by Outputs::finish().
    // Complains and false on failure.
    bool commit();

  private:
    friend class Outputs;
    Destination(Outputs& outputs, std::string name) : outputs_(&outputs), name_(std::move(name)) {}
    bool copyToStream();

    Outputs* outputs_;
    std::string name_;
    std::optional<Replacement> replacement_;
    FileDescriptor private_; // the temporary file of a stream's output
    FileDescriptor stream_;  // where a stream's output goes
    bool standardOutput_ = false;
};

// The outputs of one command: their replacements go in place together.
class Outputs {
  public:
    // Complains and gives nothing when the output cannot be made.
    std::optional<Destination> open(const std::string& path);
    // Puts every committed replacement in place; complains and false for any
    // that cannot be.
    bool finish();

  private:
    friend class Destination;
    std::optional<Destination> openStream(const std::string& name, FileDescriptor stream,
                                          bool standardOutput);

    Replacements replacements_;
    bool failed_ = false; // a replacement could not be put in place
};

// An output a command is to write, and the input it is made of.
struct PlannedOutput {
    std::string path;
    std::string of;
};

// Refuses, before anything is written, outputs that would lose the command's
// own data: one that is any of its inputs, or two that are one file, told by
// the files their names lead to (links and other names included). Outputs
// that are streams or devices clash with nothing. Complains naming both, and
// false then.
bool checkOutputs(const std::vector<std::string>& inputs,
                  const std::vector<PlannedOutput>& outputs);

// A private temporary file for a result the command reads back.
class ScratchFile {
  public:
    // Complains under the name given and gives nothing when none can be made.
    static std::optional<ScratchFile> make(const std::string& name);
    // Emptied, for one writer from its start.
    OutFile writer(OutputMode mode) const;
    // All of it, from its start.
    InFile reader(InputMode mode) const;

  private:
    explicit ScratchFile(FileDescriptor fd) : fd_(std::move(fd)) {}
    FileDescriptor fd_;
};

// The input's format: as named; else the text format its first lines hold, as
// the readers tell (with a warning where its name's extension says another);
// else the one its extension says; else binary.
Format formatOf(Source& source, const std::string& path, std::optional<Format> named);

} // namespace pelrec::cli

#endif
