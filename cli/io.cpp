// SPDX-License-Identifier: MIT
#include "cli/io.h"

#include "cli/messages.h"
#include "cli/standardstreams.h"
#include "formats/formats.h"
#include "formats/guess.h"
#include "image/elfimage.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <utility>

namespace pelrec::cli {
namespace {

// Every read and copy here moves at most this many bytes (64 KiB) per call, so a buffer grows in
// steps of at most one chunk.
constexpr std::size_t kChunk = 1 << 16;

// Tells a failure under the output's name; None and System carry only an errno, so both go through
// complainErrno.
void complainFailure(const std::string& name, const Failure& failure) {
    switch (failure.why) {
    case Failure::None:
    case Failure::System:
        complainErrno(name, failure.error);
        return;
    case Failure::ForeignLink:
        // "is" when the link is the named path itself, else "leads through" that link, so the
        // message shows which name along the path was refused.
        complain(name, 0,
                 (failure.link == name ? "is" : "leads through " + escaped(failure.link) + ",") +
                     std::string(" a link of another user in a sticky folder; not followed"));
        return;
    case Failure::Folder: {
        // The folder is marked "(TMPDIR)" only when it equals that variable's value exactly, which
        // shows the environment chose it.
        const char* named = std::getenv("TMPDIR");
        const bool tmpdir = named != nullptr && failure.link == named;
        complain(name, 0,
                 "cannot make a temporary file in " + escaped(failure.link) +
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

// Reads until there are n bytes in text or the input ends; false on a read error.
bool readUpTo(const FileDescriptor& fd, std::string& text, std::size_t n, bool& ended) {
    // Each pass grows text by at most kChunk, reads into the new room, then shrinks it to what
    // came. For example, with n = 100000 and text empty, the first pass asks for 65536 bytes and
    // the next for the remaining 34464. A read of 0 sets ended; a negative read returns false.
    while (text.size() < n && !ended) {
        const std::size_t had = text.size();
        text.resize(had + std::min(kChunk, n - had));
        const std::ptrdiff_t got = readSome(fd, text.data() + had, text.size() - had);
        // Shrinking before the error check leaves text holding only bytes actually read, even
        // after a failed read.
        text.resize(had + static_cast<std::size_t>(got > 0 ? got : 0));
        if (got < 0) return false;
        ended = got == 0;
    }
    return true;
}

// A fresh reading of an open file from its start.
InFile readFromStart(const FileDescriptor& fd, InputMode mode) {
    // Works on a duplicate so the InFile owns its own descriptor and the original stays open for
    // later readings. If the duplicate, rewind or status fails, an invalid descriptor of size 0 is
    // handed on.
    FileDescriptor copy = duplicate(fd.get());
    const std::optional<FileStatus> status =
        copy.valid() && rewind(copy) ? statusOf(copy) : std::optional<FileStatus>();
    if (!status) copy = FileDescriptor();
    return InFile(std::move(copy), mode, status ? status->size : 0);
}

// An open file emptied, for one writer from its start.
OutFile writeFromStart(const FileDescriptor& fd, OutputMode mode) {
    FileDescriptor copy = duplicate(fd.get());
    // The file is rewound and then truncated; if either fails, the writer gets an invalid
    // descriptor.
    if (copy.valid() && (!rewind(copy) || !truncateFile(copy))) copy = FileDescriptor();
    return OutFile(std::move(copy), mode);
}

// The file a name leads to, as far as one command's names can clash: a regular
// file by its number, a new one by its folder's number and its name there.
// Streams and devices, and names that lead nowhere, have none.
struct FileKey {
    FileId id;
    std::string name; // of a new file
    // Orders by device, index, then name. An existing file's key has an empty name, so two names
    // leading to one file give equal keys.
    friend bool operator<(const FileKey& a, const FileKey& b) {
        return std::tie(a.id.device, a.id.index, a.name) <
               std::tie(b.id.device, b.id.index, b.name);
    }
};

std::optional<FileKey> keyOf(const std::optional<FileStatus>& status) {
    // Only regular files get a key, so streams, devices and missing files never clash in
    // checkOutputs.
    if (!status || status->kind != FileKind::Regular) return std::nullopt;
    return FileKey{status->id, {}};
}

std::optional<FileKey> inputKey(const std::string& path) {
    // "-" is keyed by the file behind standard input, so a file redirected into the command
    // clashes with an output that names it.
    return keyOf(path == "-" ? statusOf(StandardStream::Input) : statusOf(path.c_str()));
}

// Where Outputs::open() would write: standard output, a file there (a stream
// or descriptor named as a file included), or a new file where the name's
// links lead.
std::optional<FileKey> outputKey(const std::string& path) {
    if (path == "-") return keyOf(statusOf(StandardStream::Output));
    if (const std::optional<FileStatus> status = statusOf(path.c_str())) return keyOf(status);
    Failure failure;
    const std::optional<OutputTarget> target = findTarget(path, failure);
    if (!target) return std::nullopt; // told when the output is opened
    if (target->file) return keyOf(target->file);
    const std::optional<FileStatus> folder = statusOf(target->folder.c_str());
    if (!folder) return std::nullopt;
    // A new file has no file number yet, so it is keyed by its folder's id and its name there; two
    // outputs naming the same new file then clash.
    return FileKey{folder->id, nameInFolderKey(target->name)};
}

} // namespace

std::string displayName(const std::string& path) {
    return path == "-" ? "standard input" : path;
}

// head_ starts as an empty shared buffer, so head() and readAhead() can fill it before read()
// hands it on with the stream.
Source::Source(FileDescriptor fd, std::string name, FileId id, std::uint64_t size, bool stream)
    : fd_(std::move(fd)), name_(std::move(name)), id_(id), size_(size), stream_(stream),
      head_(std::make_shared<std::string>()) {}

std::optional<Source> Source::open(const std::string& path) {
    const std::string name = displayName(path);
    FileDescriptor fd = path == "-" ? duplicate(StandardStream::Input) : openInput(path.c_str());
    const std::optional<FileStatus> status =
        fd.valid() ? statusOf(fd) : std::optional<FileStatus>();
    if (!status) {
        complainErrno(name, errno);
        return std::nullopt;
    }
    if (status->kind == FileKind::Directory) {
        complainErrno(name, EISDIR);
        return std::nullopt;
    }
    // Kernel files say they are empty and still have bytes to read: streams.
    const bool stream = path == "-" || status->kind != FileKind::Regular || status->size == 0;
    // A stream's size cannot be known ahead, so 0 is stored for it.
    return Source(std::move(fd), name, status->id, stream ? 0 : status->size, stream);
}

std::uint64_t Source::size() const {
    // Once held, the bytes in memory are the whole input, so their count is its size.
    if (held_) return head_->size();
    return stream_ ? 0 : size_;
}

std::string_view Source::head(std::size_t n) {
    if (!stream_ && !held_) {
        // A file is read from its start again each time.
        head_->clear();
        bool ended = false;
        if (!rewind(fd_) || !readUpTo(fd_, *head_, n, ended)) head_->clear();
        return *head_;
    }
    // For a stream, bytes pile up in head_ and a later, larger n reads on from where the last call
    // stopped. The substr trims to n because an earlier call may have kept more. A held or invalid
    // input starts as ended, so nothing is read.
    bool ended = held_ || !fd_.valid();
    readUpTo(fd_, *head_, n, ended); // a failed read shows again when the input is read
    return std::string_view(*head_).substr(0, n);
}

std::string_view Source::readAhead(std::size_t limit, bool& whole) {
    if (!stream_ && !held_) {
        const std::string_view head = this->head(limit);
        // whole only when the file gave fewer than limit bytes: a 300-byte file with limit 512 is
        // whole, while a file of exactly limit bytes is not.
        whole = head.size() < limit;
        return head;
    }
    // Unlike head(), at most one readSome per call, so a guess can be tried on what a slow stream
    // has sent so far. ended_ then stops any further reads.
    if (!held_ && !ended_ && fd_.valid() && head_->size() < limit) {
        const std::size_t had = head_->size();
        head_->resize(had + std::min(kChunk, limit - had));
        const std::ptrdiff_t got = readSome(fd_, head_->data() + had, head_->size() - had);
        head_->resize(had + static_cast<std::size_t>(got > 0 ? got : 0));
        ended_ = got <= 0; // a failed read shows again when the input is read
    }
    whole = held_ || ended_ || !fd_.valid();
    return std::string_view(*head_).substr(0, limit);
}

InFile Source::read(InputMode mode) {
    // A held stream is served from memory, its size known; no descriptor is needed.
    if (held_) return InFile(FileDescriptor(), mode, head_->size(), head_);
    // The stream goes to its one reader with what was read ahead of it.
    if (stream_) return InFile(std::move(fd_), mode, 0, std::exchange(head_, nullptr));
    // A file gets a fresh duplicate read from its start, which is what makes it rereadable.
    return readFromStart(fd_, mode);
}

bool Source::hold(std::size_t limit) {
    // A file needs no holding: its size is known and it can be read again.
    if (!stream_) return true;
    if (!held_) {
        bool ended = !fd_.valid();
        // Asking for one byte past the limit tells the cases apart without reading the rest. With
        // limit 10, a stream of 10 bytes ends and is kept, while one that yields 11 bytes is
        // refused.
        const std::size_t most = limit + 1;
        if (!head_ || !readUpTo(fd_, *head_, most, ended)) {
            complainErrno(name_, head_ ? errno : EBADF);
            return false;
        }
        if (head_->size() > limit) {
            complain(name_, 0,
                     "is a stream of more than " + std::to_string(limit) +
                         " bytes, more than is held in memory; name a file instead");
            return false;
        }
        // All bytes now live in head_, so the descriptor is closed, and held_ makes every later
        // call serve from memory.
        fd_.close();
        held_ = true;
    }
    return true;
}

bool checkOutputs(const std::vector<std::string>& inputs,
                  const std::vector<PlannedOutput>& outputs) {
    // emplace keeps the first index when one file is given as input twice, so the message names
    // the first of its names.
    std::map<FileKey, std::size_t> inputAt; // the first input of each file
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (const std::optional<FileKey> key = inputKey(inputs[i])) inputAt.emplace(*key, i);
    std::map<FileKey, std::size_t> outputAt;
    bool spared = true;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const PlannedOutput& output = outputs[i];
        const std::optional<FileKey> key = outputKey(output.path);
        // Outputs without a key (streams, devices, names that lead nowhere) clash with nothing.
        if (!key) continue;
        const std::string name = output.path == "-" ? "standard output" : output.path;
        const std::string of = escaped(displayName(output.of));
        // An output that is an input is not entered in outputAt, so a later output to the same
        // file is also reported against the input.
        if (const auto input = inputAt.find(*key); input != inputAt.end()) {
            const std::string& path = inputs[input->second];
            complain(name, 0,
                     "is the output of " + of +
                         (path == output.of ? " and that input itself"
                                            : " and the input " + escaped(displayName(path))) +
                         "; nothing written");
            spared = false;
        } else if (const auto [other, added] = outputAt.emplace(*key, i); !added) {
            complain(name, 0,
                     "is the output of both " + escaped(displayName(outputs[other->second].of)) +
                         " and " + of + "; nothing written");
            spared = false;
        }
    }
    // Every output is checked even after a clash, so all clashes are told in one run.
    return spared;
}

std::optional<ScratchFile> ScratchFile::make(const std::string& name) {
    Failure failure;
    FileDescriptor fd = privateTempFile(failure);
    if (!fd.valid()) {
        complainFailure(name, failure);
        return std::nullopt;
    }
    return ScratchFile(std::move(fd));
}

OutFile ScratchFile::writer(OutputMode mode) const {
    return writeFromStart(fd_, mode);
}

InFile ScratchFile::reader(InputMode mode) const {
    return readFromStart(fd_, mode);
}

OutFile Destination::writer(OutputMode mode) {
    // A regular or new target writes into its replacement's file; a stream output writes into its
    // private temporary file.
    return writeFromStart(replacement_ ? replacement_->file() : private_, mode);
}

bool Destination::copyToStream() {
    std::unique_ptr<char[]> buffer(new char[kChunk]);
    // The copy runs from the temporary file's start. A read of 0 ends it as a success; a failed
    // read or write ends it as a failure.
    bool wrote = rewind(private_);
    for (std::ptrdiff_t got = 0; wrote;) {
        got = readSome(private_, buffer.get(), kChunk);
        if (got <= 0) {
            wrote = got == 0;
            break;
        }
        wrote = writeAll(stream_, buffer.get(), static_cast<std::size_t>(got));
    }
    // The stream's close counts as part of the write, so a failure there fails the output.
    if (wrote && stream_.close()) return true;
    // A broken pipe on standard output goes to endForBrokenPipe before any complaint is made.
    if (errno == EPIPE && standardOutput_) endForBrokenPipe();
    complainErrno(name_, errno);
    return false;
}

bool Destination::commit() {
    if (!replacement_) return copyToStream();
    // The replacement joins the command's list. Its callback complains and sets failed_, so
    // finish() returns false even when add() succeeded.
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
    // The errno left by the failed duplicate or open is the one told.
    if (!stream.valid()) {
        complainErrno(name, errno);
        return std::nullopt;
    }
    Failure failure;
    // A stream output is written first into a private temporary file, and only copied to the
    // stream on commit.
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
        // Standard output that is closed is refused instead of being written to a descriptor that
        // may now be something else.
        if (wasClosed(StandardStream::Output)) {
            complain("standard output", 0, "is closed");
            return std::nullopt;
        }
        return openStream("standard output", duplicate(StandardStream::Output), true);
    }
    // A standard stream or a descriptor named as a file is written in place,
    // like "-": a file behind it keeps what else was written to it.
    if (const std::optional<int> fd = descriptorNamed(path)) {
        // Descriptors 1 and 2 go through the standard stream handles; only 1 counts as standard
        // output for broken-pipe handling.
        const bool standardOutput = *fd == 1;
        return openStream(path,
                          standardOutput ? duplicate(StandardStream::Output)
                          : *fd == 2     ? duplicate(StandardStream::Error)
                                         : duplicate(*fd),
                          standardOutput);
    }
    if (const std::optional<FileStatus> status = statusOf(path.c_str())) {
        // A path whose file has the same id as standard output or error is written through that
        // stream in place, not replaced by a rename.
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
    if (target->file && target->file->kind == FileKind::Directory) {
        complainErrno(path, EISDIR);
        return std::nullopt;
    }
    if (target->file && target->file->kind != FileKind::Regular) {
        // A device or FIFO, opened now so that a FIFO without a reader is
        // refused instead of waited on.
        FileDescriptor stream = openForWriting(target->path().c_str());
        // ENXIO is the error of opening a FIFO for writing with no reader; any other failure
        // reaches openStream, which complains with errno.
        if (!stream.valid() && errno == ENXIO) {
            complain(path, 0, "is a FIFO without a reader");
            return std::nullopt;
        }
        return openStream(path, std::move(stream), false);
    }
    // A regular or new target gets a replacement begun beside it, renamed over it only when the
    // command finishes.
    std::optional<Replacement> replacement = Replacement::begin(*target, path, failure);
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
    return placed && !failed_;
}

Format formatOf(Source& source, const std::string& path, std::optional<Format> named) {
    if (named) return *named;
    // A sound record decides at once; anything else waits for the whole head.
    TextGuess guess;
    std::string_view head;
    // One readAhead per pass. The loop stops when a guess is sound, the input is whole, or
    // kGuessBytes have been read. A file gives its whole head at once, so it takes one pass.
    for (bool whole = false, decided = false; !decided;) {
        head = source.readAhead(kGuessBytes, whole);
        guess = textFormatOf(head, whole);
        decided = guess.sound || whole || head.size() >= kGuessBytes;
    }
    // An ELF file says so in its first bytes, which no text record begins with.
    const std::optional<Format> held =
        looksLikeElf(head.data(), head.size()) ? Format::Elf : guess.format;
    const std::optional<Format> byName = formatByExtension(path);
    // The warning comes only when both the content and the extension name a format and the two
    // differ; the content wins.
    if (held && byName && *held != *byName) {
        const FormatInfo& said = formatInfo(*byName);
        complain(source.name(), 0,
                 std::string("warning: holds ") + formatInfo(*held).title +
                     ", though its name says " + said.title + " (--from " + said.name +
                     " reads it as that)");
    }
    // The content decides first, then the extension, then binary.
    return held ? *held : byName.value_or(Format::Binary);
}

} // namespace pelrec::cli
