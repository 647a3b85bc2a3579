// SPDX-License-Identifier: MIT
#include "cli/standardoutput.h"

#include "cli/exits.h"
#include "cli/messages.h"
#include "cli/standardstreams.h"
#include "platform/files.h"

#include <cerrno>
#include <string>

namespace pelrec::cli {
namespace {

struct Pending {
    std::string text;
    int error = 0; // of the first write that failed; nothing is written after it
};

Pending& pending() {
    static Pending state;
    return state;
}

void writePending() {
    Pending& out = pending();
    if (out.error == 0 && !out.text.empty()) {
        const FileDescriptor stream = duplicate(StandardStream::Output);
        if (!stream.valid() || !writeAll(stream, out.text.data(), out.text.size()))
            out.error = errno;
    }
    out.text.clear();
    if (out.error == EPIPE) endForBrokenPipe();
}

} // namespace

void print(std::string_view text) {
    Pending& out = pending();
    out.text += text;
    if (out.text.size() >= kBlockSize) writePending();
}

int endOutput(int status) {
    writePending();
    if (pending().error == 0) return status;
    // What the verb found is not all told: the failed write is the outcome.
    outputFailed(pending().error);
    return kExitFile;
}

bool outputFailed(int error) {
    if (error == EPIPE) endForBrokenPipe();
    // Closed when the command started, as the verbs that write files say it.
    if (wasClosed(StandardStream::Output))
        complain("standard output", 0, "is closed");
    else
        complainErrno("standard output", error);
    return false;
}

} // namespace pelrec::cli
