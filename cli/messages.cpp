// SPDX-License-Identifier: MIT
#include "cli/messages.h"

#include "cli/exits.h"
#include "cli/standardstreams.h"

#include <cstdio>
#include <cstring>

namespace pelrec::cli {

// Bytes from 0x20 up, except 0x7F, pass as they are, so UTF-8 names stay readable. Newline, tab
// and carriage return get short escapes. Every other byte becomes \xNN in uppercase hex, for
// example 0x1B gives \x1B and 0x7F gives \x7F.
std::string escaped(const std::string& name) {
    std::string text;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            text += c;
        } else if (c == '\n') {
            text += "\\n";
        } else if (c == '\t') {
            text += "\\t";
        } else if (c == '\r') {
            text += "\\r";
        } else {
            char code[8];
            // "\xNN" and its terminator take 5 of the 8 bytes.
            std::snprintf(code, sizeof code, "\\x%02X", byte);
            text += code;
        }
    }
    return text;
}

// A failing standard error has no one left to tell.
void sayOnStandardError(const std::string& text) {
    // The write goes through a duplicate of standard error. If duplicating fails, the message is
    // dropped, and a failed write is ignored.
    const FileDescriptor stream = duplicate(StandardStream::Error);
    if (stream.valid()) static_cast<void>(writeAll(stream, text.data(), text.size()));
}

void complain(const std::string& file, std::size_t line, const std::string& what) {
    std::string text = "pelrec: ";
    // The line number is shown only with a file name, so complain("", 12, ...) prints neither. An
    // example result is "pelrec: a.hex:12: what".
    if (!file.empty()) text += escaped(file) + (line != 0 ? ":" + std::to_string(line) : "") + ": ";
    text += what + "\n";
    sayOnStandardError(text);
}

int usageError(const std::string& file, const std::string& what) {
    complain(file, 0, what);
    // The hint is a second, separate write after the complaint.
    sayOnStandardError("Run pelrec --help for usage.\n");
    return kExitUsage;
}

void complainErrno(const std::string& file, int error) {
    complain(file, 0, reasonFor(error));
}

int tellRefusal(const std::string& name, const Refusal& refused) {
    // A usage-status refusal also gets the --help hint. Other statuses are told plainly and passed
    // back.
    if (refused.status == kExitUsage) return usageError(name, refused.what);
    complain(name, 0, refused.what);
    return refused.status;
}

void Complaints::report(const Diagnostic& diagnostic) {
    // Only warnings are marked. With damageIsError_, a warning whose kind is damage loses the
    // "warning: " prefix and reads like an error.
    const bool warning =
        diagnostic.severity == Severity::Warning && !(damageIsError_ && isDamage(diagnostic.kind));
    complain(file_, diagnostic.line, (warning ? "warning: " : "") + diagnostic.what);
}

} // namespace pelrec::cli
