// SPDX-License-Identifier: MIT
#include "cli/source.h"

#include "cli/messages.h"
#include "cli/standardstreams.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace pelrec::cli {
namespace {

// Reads until there are n bytes in text or the input ends; false on a read error.
bool readUpTo(const FileDescriptor& fd, std::string& text, std::size_t n, bool& ended) {
    while (text.size() < n && !ended) {
        const std::size_t had = text.size();
        text.resize(had + std::min(kBlockSize, n - had));
        const std::ptrdiff_t got = readSome(fd, text.data() + had, text.size() - had);
        text.resize(had + static_cast<std::size_t>(got > 0 ? got : 0));
        if (got < 0) return false;
        ended = got == 0;
    }
    return true;
}

// A fresh reading of an open file from its start.
InFile readFromStart(const FileDescriptor& fd, InputMode mode) {
    FileDescriptor copy = duplicate(fd.get());
    const std::optional<FileStatus> status =
        copy.valid() && rewind(copy) ? statusOf(copy) : std::optional<FileStatus>();
    if (!status) copy = FileDescriptor();
    return InFile(std::move(copy), mode, status ? status->size : 0);
}

} // namespace

std::string displayName(const std::string& path) {
    return path == "-" ? "standard input" : path;
}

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
    return Source(std::move(fd), name, status->id, stream ? 0 : status->size, stream);
}

std::uint64_t Source::size() const {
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
    bool ended = held_ || !fd_.valid();
    readUpTo(fd_, *head_, n, ended); // a failed read shows again when the input is read
    return std::string_view(*head_).substr(0, n);
}

std::string_view Source::readAhead(std::size_t limit, bool& whole) {
    if (!stream_ && !held_) {
        const std::string_view head = this->head(limit);
        whole = head.size() < limit;
        return head;
    }
    if (!held_ && !ended_ && fd_.valid() && head_->size() < limit) {
        const std::size_t had = head_->size();
        head_->resize(had + std::min(kBlockSize, limit - had));
        const std::ptrdiff_t got = readSome(fd_, head_->data() + had, head_->size() - had);
        head_->resize(had + static_cast<std::size_t>(got > 0 ? got : 0));
        ended_ = got <= 0; // a failed read shows again when the input is read
    }
    whole = held_ || ended_ || !fd_.valid();
    return std::string_view(*head_).substr(0, limit);
}

InFile Source::read(InputMode mode) {
    if (held_) return InFile(FileDescriptor(), mode, head_->size(), head_);
    // The stream goes to its one reader with what was read ahead of it.
    if (stream_) return InFile(std::move(fd_), mode, 0, std::exchange(head_, nullptr));
    return readFromStart(fd_, mode);
}

bool Source::hold(std::size_t limit) {
    if (!stream_) return true;
    if (!held_) {
        bool ended = !fd_.valid();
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
        fd_.close();
        held_ = true;
    }
    return true;
}

} // namespace pelrec::cli
