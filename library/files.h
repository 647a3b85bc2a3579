// The input and output files of one conversion. Every file is opened in binary
// mode; the line-end conventions of the text modes are produced here.
#ifndef PELREC_FILES_H
#define PELREC_FILES_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace pelrec {

// Text input drops every CR and ends at the first Ctrl-Z; binary input passes
// every byte.
enum class InputMode { Binary, Text };
// Text output ends each line with CR LF, binary output with LF alone.
enum class OutputMode { Binary, Text };

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    bool close(); // false if the system reports an error

  private:
    int fd_;
};

class InFile {
  public:
    InFile(FileDescriptor fd, InputMode mode, std::uint64_t size);

    // The size the file had when it was opened.
    std::uint64_t size() const { return size_; }

    // Fills dst with up to n bytes as the mode delivers them; 0 only at the end
    // of the input or after a read error.
    std::size_t read(char* dst, std::size_t n);
    bool failed() const { return failed_; }

  private:
    std::size_t readRaw(char* dst, std::size_t n);
    std::size_t dropTextModeBytes(char* data, std::size_t n);

    FileDescriptor fd_;
    InputMode mode_;
    std::uint64_t size_;
    bool ended_ = false;
    bool failed_ = false;
};

// "00" "01" ... "FF", so that a byte is written with one lookup.
struct HexPairTable {
    char text[512];
    constexpr HexPairTable() : text() {
        constexpr char kDigits[] = "0123456789ABCDEF";
        for (int i = 0; i < 256; ++i) {
            text[2 * i] = kDigits[i >> 4];
            text[2 * i + 1] = kDigits[i & 0x0F];
        }
    }
};
inline constexpr HexPairTable kHexPairs;

class OutFile {
  public:
    OutFile(FileDescriptor fd, OutputMode mode);
    ~OutFile() { close(); }
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    void put(char ch) {
        if (used_ == kBufferSize) flush();
        buffer_[used_++] = ch;
    }
    void write(const char* data, std::size_t n);
    void text(const char* s);
    // Writes value as printf's "%0<width>X" would: upper case, at least width
    // digits, more when the value needs them.
    void hex(unsigned value, int width);
    // "%02X", the hot path of every record writer.
    void hex2(int value) {
        if (static_cast<unsigned>(value) < 256 && used_ + 2 <= kBufferSize) {
            const char* pair = kHexPairs.text + 2 * value;
            buffer_[used_] = pair[0];
            buffer_[used_ + 1] = pair[1];
            used_ += 2;
        } else {
            hex(static_cast<unsigned>(value), 2);
        }
    }
    void lineEnd();

    // Flushes and closes; false if any write, or the close, failed.
    bool close();

  private:
    static constexpr std::size_t kBufferSize = 1 << 16;
    void flush();

    FileDescriptor fd_;
    OutputMode mode_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
};

} // namespace pelrec

#endif
