// The input and output files of one conversion. Every file is opened in binary
// mode; the line-end conventions of the text modes are produced here.
#ifndef PELREC_FILES_H
#define PELREC_FILES_H

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The most characters formatHex writes: all eight digits of an unsigned.
constexpr std::size_t kMaxHexDigits = 8;

// Any value, any width: the slow path of formatHex.
char* formatHexDigits(char* p, unsigned value, int width);

// Writes value at p as printf's "%0<width>X" would (upper case, at least width
// digits, more when the value needs them) and returns the end. Values that fit
// the width, the usual case, go a byte at a time through the pair table.
inline char* formatHex(char* p, unsigned value, int width) {
    if (width % 2 != 0 || width > 8 || (width < 8 && value >> (4 * width) != 0))
        return formatHexDigits(p, value, width);
    for (int shift = 4 * (width - 2); shift >= 0; shift -= 8) {
        std::memcpy(p, kHexPairs.text + 2 * ((value >> shift) & 0xFF), 2);
        p += 2;
    }
    return p;
}

// "%02X", the hot path of every record writer. A value above 255 (a damaged
// input's digit pair) shows all its digits.
inline char* formatHex2(char* p, unsigned value) {
    if (value >= 256) return formatHexDigits(p, value, 2);
    std::memcpy(p, kHexPairs.text + 2 * value, 2);
    return p + 2;
}

class OutFile {
  public:
    // Writes go to the file in whole blocks of this size, which the kernel takes
    // fastest; a reservation may run past the block into the spare room.
    static constexpr std::size_t kBlockSize = 1 << 16;
    static constexpr std::size_t kMaxReserve = 1 << 14;

    OutFile(FileDescriptor fd, OutputMode mode);
    ~OutFile() { close(); }
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    // Room for n more characters (n at most kMaxReserve), to be written at the
    // pointer returned and handed back with commit(). Writers format whole
    // records this way, free of a bounds check per character.
    char* reserve(std::size_t n) {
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

    // Flushes and closes; false if any write, or the close, failed.
    bool close();

  private:
    void flush();
    void writeBlock();
    void writeThrough(const char* data, std::size_t n);

    FileDescriptor fd_;
    OutputMode mode_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    bool failed_ = false;
};

// Writes the n bytes as "%02X" pairs and returns their sum, which the record
// writers add to their checksums.
int writeHexBytes(OutFile& out, const unsigned char* bytes, int n);

// Writes the n digit pairs at text as "%02X" of their hexbyte values (three
// digits for a value above 255), and returns the values' sum. Plain pairs are
// copied as they stand.
int writeHexPairs(OutFile& out, const char* text, int n);

} // namespace pelrec

#endif
