// SPDX-License-Identifier: MIT
// The input and output files of one conversion. Every file is opened in binary
// mode; the line-end conventions of the text modes are produced here.
#ifndef PELREC_FILES_H
#define PELREC_FILES_H

#include "platform/system.h"
#include "platform/writesignals.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace pelrec {

// Files are read and written in blocks of 64 KiB, which the kernel serves
// fastest.
constexpr std::size_t kBlockSize = std::size_t{1} << 16;

// The character that ends a text-mode input; a run of it at a file's end is
// padding in either mode.
constexpr char kCtrlZ = 0x1A;

// Text input drops every CR and ends at the first Ctrl-Z; binary input passes
// every byte.
enum class InputMode { Binary, Text };
// Text output ends each line with CR LF, binary output with LF alone.
enum class OutputMode { Binary, Text };

class InFile {
  public:
    InFile(FileDescriptor fd, InputMode mode, std::uint64_t size);
    // Delivers the bytes of head first, as if read from the descriptor: what a
    // stream gave before it was known how to read it.
    InFile(FileDescriptor fd, InputMode mode, std::uint64_t size,
           std::shared_ptr<const std::string> head);

    // The size the file had when it was opened.
    std::uint64_t size() const { return size_; }
    InputMode mode() const { return mode_; }

    // Fills dst with up to n bytes as the mode delivers them; 0 only at the end
    // of the input or after a read error.
    std::size_t read(char* dst, std::size_t n);
    bool failed() const { return error_ != 0; }
    // The reason (an errno value) of the first read that failed; 0 if none did.
    int error() const { return error_; }

    // What text mode loses without a trace in the bytes it delivers, for a reader
    // that tells of it. The first CR followed by neither LF nor CR (nor the end):
    // the place among the delivered bytes where it was dropped, kNoCr if none was.
    static constexpr std::uint64_t kNoCr = ~std::uint64_t{0};
    std::uint64_t firstBareCr() const { return bareCr_; }
    // Whether bytes other than Ctrl-Z follow the Ctrl-Z that ended the input,
    // reading the rest of the input to tell; false if no Ctrl-Z ended it.
    bool textAfterCtrlZ();

  private:
    std::size_t readRaw(char* dst, std::size_t n);
    std::size_t dropTextModeBytes(char* data, std::size_t n);
    void noteCr(char next, std::uint64_t at);

    FileDescriptor fd_;
    InputMode mode_;
    std::uint64_t size_;
    std::shared_ptr<const std::string> head_;
    std::size_t headAt_ = 0;
    bool ended_ = false;
    int error_ = 0;
    std::uint64_t delivered_ = 0; // bytes read() has delivered
    std::uint64_t bareCr_ = kNoCr;
    bool crEndsBlock_ = false; // the last block read ended in a CR, its next byte unseen
    // After a Ctrl-Z: no Ctrl-Z yet, only Ctrl-Z seen so far, or other bytes seen.
    enum class AfterCtrlZ { None, Padding, Text } afterCtrlZ_ = AfterCtrlZ::None;
};

class OutFile {
  public:
    // Writes go to the file in whole blocks (kBlockSize); a reservation may run
    // past the block into the spare room.
    static constexpr std::size_t kMaxReserve = 1 << 14;

    OutFile(FileDescriptor fd, OutputMode mode);
    ~OutFile() { close(); }
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    // Room for n more characters (n at most kMaxReserve), to be written at the
    // pointer returned and handed back with commit(). Writers format whole
    // records this way, free of a bounds check per character.
    char* reserve(std::size_t n) {
        assert(n <= kMaxReserve);
        if (kBlockSize + kMaxReserve - used_ < n) flush();
        return buffer_.get() + used_;
    }
    void commit(const char* end) {
        used_ = static_cast<std::size_t>(end - buffer_.get());
        if (used_ >= kBlockSize) writeBlock();
    }

    // The line end of the file's mode, written at p.
    char* lineEnd(char* p) const {
        if (mode_ == OutputMode::Text) *p++ = '\r';
        *p++ = '\n';
        return p;
    }
    static constexpr std::size_t kMaxLineEnd = 2;

    void write(const char* data, std::size_t n);

    // Empties the file before the first write; false if the system refuses.
    bool truncate();

    // Flushes and closes; false if any write, or the close, failed.
    bool close();
    bool failed() const { return error_ != 0; }
    // The reason (an errno value) of the first write, or the close, that failed;
    // 0 if none did.
    int error() const { return error_; }

  private:
    void flush();
    void writeBlock();
    void writeThrough(const char* data, std::size_t n);

    // Declared first, so that it outlives the last write of the close.
    WriteSignalGuard signals_;
    FileDescriptor fd_;
    OutputMode mode_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    int error_ = 0;
};

} // namespace pelrec

#endif
