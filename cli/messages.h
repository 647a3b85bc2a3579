// SPDX-License-Identifier: MIT
// Every failure goes to standard error as "pelrec: FILE:LINE: what".
#ifndef PELREC_CLI_MESSAGES_H
#define PELREC_CLI_MESSAGES_H

#include "formats/diagnostics.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace pelrec::cli {

// A file name as messages print it: control characters as \n, \t, \xNN, so
// that no name can break a message's line or forge another.
std::string escaped(const std::string& name);

// A whole message, its line end included, in one write to standard error
// (on Windows a console shows its characters).
void sayOnStandardError(const std::string& text);

// line 0 leaves the line out; an empty file leaves the file out. The file is
// printed escaped.
void complain(const std::string& file, std::size_t line, const std::string& what);
// A usage error: what is wrong, and where to read more. Returns the status.
int usageError(const std::string& file, const std::string& what);
// The reason of the last failed system call, in words.
void complainErrno(const std::string& file, int error);

// Why a verb's work on an image was not done: what the command says after
// "pelrec: FILE: ", and its exit status.
struct Refusal {
    int status;
    std::string what;
};
// Tells the refusal under name (a usage error as usage errors are told);
// returns its status.
int tellRefusal(const std::string& name, const Refusal& refused);

// Tells standard error of what the library finds in one file: errors as they
// are, warnings marked so, and damage as an error where the command refuses it
// (check, --strict).
class Complaints : public Diagnostics {
  public:
    explicit Complaints(std::string file, bool damageIsError = false)
        : file_(std::move(file)), damageIsError_(damageIsError) {}
    void report(const Diagnostic& diagnostic) override;

  private:
    std::string file_;
    bool damageIsError_;
};

} // namespace pelrec::cli

#endif
