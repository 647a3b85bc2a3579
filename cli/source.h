// SPDX-License-Identifier: MIT
// An input of the command, on the library's files: read in one pass where it
// is a stream, and as often as needed where it is a file.
#ifndef PELREC_CLI_SOURCE_H
#define PELREC_CLI_SOURCE_H

#include "library/convert.h"
#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

} // namespace pelrec::cli

#endif
