// SPDX-License-Identifier: MIT
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pelrec {

InFile::InFile(FileDescriptor fd, InputMode mode, std::uint64_t size)
    : fd_(std::move(fd)), mode_(mode), size_(size) {}

InFile::InFile(FileDescriptor fd, InputMode mode, std::uint64_t size,
               std::shared_ptr<const std::string> head)
    : fd_(std::move(fd)), mode_(mode), size_(size), head_(std::move(head)) {}

// Bytes of head come out first until it is used up; only then is the descriptor read.
std::size_t InFile::readRaw(char* dst, std::size_t n) {
    if (head_ && headAt_ < head_->size()) {
        const std::size_t got = std::min(n, head_->size() - headAt_);
        std::memcpy(dst, head_->data() + headAt_, got);
        headAt_ += got;
        return got;
    }
    // With a head and no valid descriptor, the head was the whole input, so this is its end.
    if (head_ && !fd_.valid()) return 0; // all of it was in the head
    const std::ptrdiff_t got = readSome(fd_, dst, n);
    if (got >= 0) return static_cast<std::size_t>(got);
    // A failed read returns 0, which read() treats as the end, and keeps errno for error().
    error_ = errno;
    return 0;
}

namespace {

bool onlyCtrlZ(const char* data, std::size_t n) {
    return std::all_of(data, data + n, [](char c) { return c == kCtrlZ; });
}

} // namespace

void InFile::noteCr(char next, std::uint64_t at) {
    // Only the first bare CR is kept; later ones leave bareCr_ alone.
    if (next != '\n' && next != '\r' && bareCr_ == kNoCr) bareCr_ = at;
}

std::size_t InFile::dropTextModeBytes(char* data, std::size_t n) {
    // A CR that ended the last block is judged by this block's first byte and placed at the
    // delivered count. If that byte is a Ctrl-Z, the text ended right after the CR and nothing is
    // noted.
    if (crEndsBlock_ && n > 0 && data[0] != kCtrlZ) noteCr(data[0], delivered_);
    crEndsBlock_ = false;
    if (const void* ctrlZ = std::memchr(data, kCtrlZ, n)) {
        const auto at = static_cast<std::size_t>(static_cast<const char*>(ctrlZ) - data);
        // The rest of the block decides what follows: all Ctrl-Z means Padding, which
        // textAfterCtrlZ() keeps reading to confirm, and anything else means Text.
        afterCtrlZ_ = onlyCtrlZ(data + at, n - at) ? AfterCtrlZ::Padding : AfterCtrlZ::Text;
        n = at;
        ended_ = true;
    }
    // Close the gaps the CRs leave, a run of other bytes at a time.
    char* out = data;
    const char* end = data + n;
    // Each run up to the next CR slides down over the gaps; "A\r\nB" becomes "A\nB", 3 bytes, with
    // the run "\nB" moved back by one.
    for (const char* run = data; run < end;) {
        const auto left = static_cast<std::size_t>(end - run);
        const char* cr = static_cast<const char*>(std::memchr(run, '\r', left));
        const auto length = cr ? static_cast<std::size_t>(cr - run) : left;
        if (out != run) std::memmove(out, run, length);
        out += length;
        if (cr && cr + 1 < end)
            noteCr(cr[1], delivered_ + static_cast<std::uint64_t>(out - data));
        else if (cr)
            crEndsBlock_ = !ended_; // a Ctrl-Z right after it ends the text
        run += length + (cr ? 1 : 0);
    }
    return static_cast<std::size_t>(out - data);
}

std::size_t InFile::read(char* dst, std::size_t n) {
    // Text mode can drop a whole block (all CRs), so the loop reads again rather than returning 0,
    // which would look like the end.
    while (!ended_ && n > 0) {
        std::size_t got = readRaw(dst, n);
        if (got == 0) {
            ended_ = true;
            break;
        }
        if (mode_ == InputMode::Text) got = dropTextModeBytes(dst, got);
        delivered_ += got;
        if (got > 0) return got;
    }
    return 0;
}

bool InFile::textAfterCtrlZ() {
    char block[4096];
    // Only Padding needs more input; None and Text answer at once.
    while (afterCtrlZ_ == AfterCtrlZ::Padding) {
        const std::size_t got = readRaw(block, sizeof block);
        if (got == 0)
            afterCtrlZ_ = AfterCtrlZ::None; // padding to the end
        else if (!onlyCtrlZ(block, got))
            afterCtrlZ_ = AfterCtrlZ::Text;
    }
    return afterCtrlZ_ == AfterCtrlZ::Text;
}

OutFile::OutFile(FileDescriptor fd, OutputMode mode)
    : fd_(std::move(fd)), mode_(mode), buffer_(new char[kBlockSize + kMaxReserve]) {}

void OutFile::write(const char* data, std::size_t n) {
    // An empty buffer and a large block skip the copy; otherwise data go through reserve/commit in
    // pieces of at most kMaxReserve.
    if (used_ == 0 && n >= kBlockSize) {
        writeThrough(data, n); // a large block goes straight to the file
        return;
    }
    while (n > 0) {
        const std::size_t chunk = std::min(n, kMaxReserve);
        char* p = reserve(chunk);
        std::memcpy(p, data, chunk);
        commit(p + chunk);
        data += chunk;
        n -= chunk;
    }
}

void OutFile::writeBlock() {
    writeThrough(buffer_.get(), kBlockSize);
    // The bytes past the block move to the front, so fewer than kMaxReserve remain buffered.
    used_ -= kBlockSize;
    std::memmove(buffer_.get(), buffer_.get() + kBlockSize, used_);
}

void OutFile::flush() {
    writeThrough(buffer_.get(), used_);
    used_ = 0;
}

void OutFile::writeThrough(const char* data, std::size_t left) {
    // Partial writes are continued; once error_ is set, every later write is silently dropped.
    while (left > 0 && error_ == 0) {
        const std::ptrdiff_t done = writeSome(fd_, data, left);
        if (done <= 0) {
            // Once a write fails the rest of the output is lost anyway.
            error_ = done < 0 ? errno : EIO;
            signals_.writeFailed(error_);
            break;
        }
        data += done;
        left -= static_cast<std::size_t>(done);
    }
}

bool OutFile::truncate() {
    return truncateFile(fd_);
}

bool OutFile::close() {
    // A file already closed only reports the error it recorded.
    if (!fd_.valid()) return error_ == 0;
    flush();
    // A close error is kept only if no write failed before it.
    if (!fd_.close() && error_ == 0) error_ = errno;
    return error_ == 0;
}

} // namespace pelrec
