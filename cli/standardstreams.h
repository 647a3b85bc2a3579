// SPDX-License-Identifier: MIT
// The command's standard streams: kept from being taken by files, told apart
// from the files named on the command line, and written with every write
// checked. Only the command uses them; none of this is in the shared library.
#ifndef PELREC_STANDARDSTREAMS_H
#define PELREC_STANDARDSTREAMS_H

#include "platform/system.h"

#include <cstddef>
#include <optional>
#include <string>

namespace pelrec {

enum class StandardStream { Input, Output, Error };

// Opens /dev/null on each standard stream that is closed, so that no file the
// command opens takes its number and is written as standard output; remembers
// which were closed. First thing in main().
void guardStandardStreams();
bool wasClosed(StandardStream stream);
// For each system's side of guardStandardStreams: notes that standard
// descriptor fd (0, 1 or 2) was closed at start.
void markClosed(int fd);

// A write to a pipe whose reader has gone, or beyond the file-size limit, fails
// with EPIPE or EFBIG instead of ending the command: an error to tell.
void ignoreWriteSignals();

std::optional<FileStatus> statusOf(StandardStream stream);
// A descriptor of the command's own for the stream.
FileDescriptor duplicate(StandardStream stream);

// The descriptor a name such as /dev/stdout, /dev/fd/3 or /proc/self/fd/3
// stands for; nothing for any other name.
std::optional<int> descriptorOf(const std::string& path);

// Ends the command as a reader that left ends the GNU tools, quietly, by
// SIGPIPE, its temporary files removed first.
[[noreturn]] void endForBrokenPipe();

} // namespace pelrec

#endif
