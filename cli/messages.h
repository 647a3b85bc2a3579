// SPDX-License-Identifier: MIT
// Every failure goes to standard error as "pelrec: FILE:LINE: what".
#ifndef PELREC_CLI_MESSAGES_H
#define PELREC_CLI_MESSAGES_H

#include "convert.h"
#include "damage.h"

#include <cstddef>
#include <string>

namespace pelrec::cli {

// A file name as messages print it: control characters as \n, \t, \xNN, so
// that no name can break a message's line or forge another.
std::string escaped(const std::string& name);

// line 0 leaves the line out; an empty file leaves the file out. The file is
// printed escaped.
void complain(const std::string& file, std::size_t line, const std::string& what);
// The reason of the last failed system call, in words.
void complainErrno(const std::string& file, int error);

// Tells standard error of what a conversion or a strict reading of one file finds.
class Complaints : public Diagnostics, public DamageSink {
  public:
    explicit Complaints(std::string file) : file_(std::move(file)) {}
    void report(std::size_t line, const std::string& what) override { complain(file_, line, what); }
    void damaged(const Damage& damage) override { complain(file_, damage.line, describe(damage)); }

  private:
    std::string file_;
};

} // namespace pelrec::cli

#endif
