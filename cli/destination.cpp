// SPDX-License-Identifier: MIT
#include "cli/destination.h"

#include "cli/messages.h"
#include "cli/source.h"
#include "cli/standardstreams.h"
#include "cli/tempfiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace pelrec::cli {
namespace {

// Turns a Failure into one complaint naming the output; None and System both fall back to the
// errno text that failure.error holds.
void complainFailure(const std::string& name, const Failure& failure) {
    switch (failure.why) {
    case Failure::None:
    case Failure::System:
        complainErrno(name, failure.error);
        return;
    case Failure::ForeignLink:
        // When the link is the output itself it "is" one; otherwise the complaint names the folder
        // path that leads through the link.
        complain(name, 0,
                 (failure.path == name ? "is" : "leads through " + escaped(failure.path) + ",") +
                     std::string(" a link of another user in a sticky folder; not followed"));
        return;
    case Failure::Folder: {
        const char* named = std::getenv("TMPDIR");
        // The TMPDIR note is added only when the failing folder is exactly the TMPDIR value, so a
        // folder chosen some other way is not blamed on it.
        const bool tmpdir = named != nullptr && failure.path == named;
        complain(name, 0,
                 "cannot make a temporary file in " + escaped(failure.path) +
                     (tmpdir ? " (TMPDIR)" : "") + ": " + reasonFor(failure.error));
        return;
    }
    case Failure::HardLinks:
        complain(name, 0,
                 "has other hard links, which a new file in its place would part from it; "
                 "name another output");
        return;
    case Failure::MountPoint:
        complain(name, 0, "has a file mounted over it, and cannot be replaced");
        return;
    case Failure::Changed:
        complain(name, 0, "changed while it was being replaced");
        return;
    case Failure::WriteProtected:
        complain(name, 0, "is write-protected");
        return;
    }
}

// An open file emptied, for one writer from its start.
OutFile writeFromStart(const FileDescriptor& fd, OutputMode mode) {
    // The descriptor is duplicated so each OutFile owns its copy while the Destination keeps its
    // own open; rewinding and truncating lets a later writer start over, and if either step fails
    // the OutFile is given an invalid descriptor.
    FileDescriptor copy = duplicate(fd.get());
    if (copy.valid() && (!rewind(copy) || !truncateFile(copy))) copy = FileDescriptor();
    return OutFile(std::move(copy), mode);
}

} // namespace

OutFile Destination::writer(OutputMode mode) {
    // A regular or new target is written through its replacement's temporary file; a stream's
    // output goes through the private temporary file that copyToStream later reads.
    return writeFromStart(replacement_ ? replacement_->file() : private_, mode);
}

bool Destination::copyToStream() {
    std::unique_ptr<char[]> buffer(new char[kBlockSize]);
    // Copies the private file from its start to the stream in kBlockSize blocks; a read of 0 ends
    // the copy, and a negative read or a failed write stops it with wrote false.
    bool wrote = rewind(private_);
    for (std::ptrdiff_t got = 0; wrote;) {
        got = readSome(private_, buffer.get(), kBlockSize);
        if (got <= 0) {
            wrote = got == 0;
            break;
        }
        wrote = writeAll(stream_, buffer.get(), static_cast<std::size_t>(got));
    }
    // The stream is closed only after every block was written; errno then comes from the failed
    // read, write or close.
    if (wrote && stream_.close()) return true;
    // A broken pipe on standard output is handed to endForBrokenPipe instead of being complained
    // of here.
    if (errno == EPIPE && standardOutput_) endForBrokenPipe();
    complainErrno(name_, errno);
    return false;
}

bool Destination::commit() {
    // Stream outputs are copied now; a replacement is handed to the shared Replacements, whose
    // later failures complain under the label and set failed_ so that finish() returns false.
    if (!replacement_) return copyToStream();
    const bool taken = outputs_->replacements_.add(
        std::move(*replacement_), [this](const std::string& label, const Failure& failure) {
            complainFailure(label, failure);
            outputs_->failed_ = true;
        });
    replacement_.reset();
    return taken;
}

std::optional<Destination> Outputs::openStream(const std::string& name, FileDescriptor stream,
                                               bool standardOutput) {
    // An invalid stream means the open or duplicate before it failed, so errno still names the
    // cause.
    if (!stream.valid()) {
        complainErrno(name, errno);
        return std::nullopt;
    }
    Failure failure;
    // The output is gathered in a private temporary file, so the stream is untouched until
    // commit() copies it.
    FileDescriptor temp = privateTempFile(failure);
    if (!temp.valid()) {
        complainFailure(name, failure);
        return std::nullopt;
    }
    Destination destination(*this, name);
    destination.private_ = std::move(temp);
    destination.stream_ = std::move(stream);
    destination.standardOutput_ = standardOutput;
    return destination;
}

std::optional<Destination> Outputs::open(const std::string& path) {
    if (path == "-") {
        // A closed standard output is refused here, before any temporary file is made.
        if (wasClosed(StandardStream::Output)) {
            complain("standard output", 0, "is closed");
            return std::nullopt;
        }
        return openStream("standard output", duplicate(StandardStream::Output), true);
    }
    // A standard stream or a descriptor named as a file is written in place,
    // like "-": a file behind it keeps what else was written to it.
    if (const std::optional<int> fd = descriptorOf(path)) {
        // Descriptors 1 and 2 go through the standard-stream duplicates, and only 1 marks the
        // destination as standard output for the broken-pipe handling.
        const bool standardOutput = *fd == 1;
        return openStream(path,
                          standardOutput ? duplicate(StandardStream::Output)
                          : *fd == 2     ? duplicate(StandardStream::Error)
                                         : duplicate(*fd),
                          standardOutput);
    }
    if (const std::optional<FileStatus> status = statusOf(path.c_str())) {
        // A path naming the same file (same id) as standard output or error is written through
        // that stream instead of being replaced beside it.
        for (const StandardStream stream : {StandardStream::Output, StandardStream::Error}) {
            const std::optional<FileStatus> standard = statusOf(stream);
            if (standard && standard->id == status->id)
                return openStream(path, duplicate(stream), stream == StandardStream::Output);
        }
    }

    Failure failure;
    const std::optional<OutputTarget> target = findTarget(path, failure);
    if (!target) {
        complainFailure(path, failure);
        return std::nullopt;
    }
    // Directories are refused with EISDIR rather than treated as a place to replace.
    if (target->file && target->file->kind == FileKind::Directory) {
        complainErrno(path, EISDIR);
        return std::nullopt;
    }
    if (target->file && target->file->kind != FileKind::Regular) {
        // A device or FIFO, opened now so that a FIFO without a reader is
        // refused instead of waited on.
        FileDescriptor stream = openForWriting(target->path().c_str());
        // ENXIO on a write-only open is how a FIFO without a reader shows; any other failure
        // reaches openStream's errno complaint.
        if (!stream.valid() && errno == ENXIO) {
            complain(path, 0, "is a FIFO without a reader");
            return std::nullopt;
        }
        return openStream(path, std::move(stream), false);
    }
    // Only a regular or new target gets a replacement, its temporary file made under
    // kCommandTempFiles beside it.
    std::optional<Replacement> replacement =
        Replacement::begin(*target, path, failure, &kCommandTempFiles);
    if (!replacement) {
        complainFailure(path, failure);
        return std::nullopt;
    }
    Destination destination(*this, path);
    destination.replacement_.emplace(std::move(*replacement));
    return destination;
}

bool Outputs::finish() {
    const bool placed =
        replacements_.putInPlace([this](const std::string& label, const Failure& failure) {
            complainFailure(label, failure);
            failed_ = true;
        });
    // True only when every replacement went in place now and no commit-time failure had already
    // set failed_.
    return placed && !failed_;
}

} // namespace pelrec::cli
