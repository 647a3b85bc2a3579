// SPDX-License-Identifier: MIT
// The one sink for what the readers, the conversions and the command's reports
// find in an input: a damaged line, a record out of range, a binary too large
// for its ROM. The file is the caller's to name; each report carries its line
// (0 when none applies), whether reading goes on past it (a warning) or the
// conversion stops (an error), a kind to count it by, and the words.
#ifndef PELREC_DIAGNOSTICS_H
#define PELREC_DIAGNOSTICS_H

#include <cstddef>
#include <string>

namespace pelrec {

enum class Severity { Warning, Error };

enum class Kind {
    // Damage of a line, which the readers skip or take as it stands.
    NotARecord,  // neither blank nor a record of the format
    ShortRecord, // ends before the fields its type and count ask for
    Checksum,    // its checksum is not the one its bytes give
    LineEnd,     // a CR without LF: what follows is read as part of the line
    AfterEnd,    // text after the Ctrl-Z that ends a text file, not read
    AfterSum,    // text after a record's checksum, which ends the record
    // Why a conversion failed.
    Address, // a record outside the permitted address range
    Size,    // a binary input larger than the ROM
    Content, // an input its format's reader cannot use: an ELF file libelf refuses, or one
             // with nothing to load
};

constexpr bool isDamage(Kind kind) {
    return kind == Kind::NotARecord || kind == Kind::ShortRecord || kind == Kind::Checksum ||
           kind == Kind::LineEnd || kind == Kind::AfterEnd || kind == Kind::AfterSum;
}

struct Diagnostic {
    std::size_t line;
    Severity severity;
    Kind kind;
    std::string what; // "short record", "checksum 0x22, should be 0x25"
};

class Diagnostics {
  public:
    virtual ~Diagnostics() = default;
    virtual void report(const Diagnostic& diagnostic) = 0;
};

} // namespace pelrec

#endif
