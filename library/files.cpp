/*
 * Gives the converters their files through POSIX read(2), write(2) and close(2). An InFile hands
 * out raw blocks; in text mode it also ends the input at a Ctrl-Z and removes carriage returns. An
 * OutFile gathers text in a buffer that callers reserve room in and commit to, and it passes a
 * whole block or the rest on to write(2). Both keep a sticky failure flag, so an error in the
 * middle shows up at the end. The hex helpers put digits straight into reserved room and return
 * the byte sum that record checksums need.
 */
#include "files.h"

#include "hexpair.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace pelrec {

// fd_ is set to -1 whether or not close succeeded, so a second close does nothing and returns
// true.
bool FileDescriptor::close() {
    if (fd_ < 0) return true;
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
}

InFile::InFile(FileDescriptor fd, InputMode mode, std::uint64_t size)
    : fd_(std::move(fd)), mode_(mode), size_(size) {}

// Retries calls cut short by a signal. Any other error sets failed_ and returns 0, which callers
// see as the end of input; failed() tells the two apart.
std::size_t InFile::readRaw(char* dst, std::size_t n) {
    for (;;) {
        const ssize_t got = ::read(fd_.get(), dst, n);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) {
            failed_ = true;
            return 0;
        }
    }
}

std::size_t InFile::dropTextModeBytes(char* data, std::size_t n) {
    // Everything from a Ctrl-Z on is dropped. ended_ stops any further reads, so later blocks are
    // dropped too.
    if (const void* ctrlZ = std::memchr(data, 0x1A, n)) {
        n = static_cast<std::size_t>(static_cast<const char*>(ctrlZ) - data);
        ended_ = true;
    }
    // Close the gaps the CRs leave, a run of other bytes at a time.
    char* out = data;
    const char* end = data + n;
    // Compacts the block in place, one run between CRs at a time; "A\r\nB" becomes "A\nB", three
    // bytes.
    for (const char* run = data; run < end;) {
        const char* cr = static_cast<const char*>(std::memchr(run, '\r', end - run));
        const char* runEnd = cr ? cr : end;
        if (out != run) std::memmove(out, run, runEnd - run);
        out += runEnd - run;
        run = runEnd + (cr ? 1 : 0);
    }
    return static_cast<std::size_t>(out - data);
}

// Loops because a text-mode block may shrink to nothing, for instance a block that is all CRs.
// Returning 0 then would wrongly signal the end.
std::size_t InFile::read(char* dst, std::size_t n) {
    while (!ended_ && n > 0) {
        std::size_t got = readRaw(dst, n);
        if (got == 0) {
            ended_ = true;
            break;
        }
        if (mode_ == InputMode::Text) got = dropTextModeBytes(dst, got);
        if (got > 0) return got;
    }
    return 0;
}

// The extra kMaxReserve lets a reservation reach past a block boundary; writeBlock then moves what
// spills over down to the front.
OutFile::OutFile(FileDescriptor fd, OutputMode mode)
    : fd_(std::move(fd)), mode_(mode), buffer_(new char[kBlockSize + kMaxReserve]) {}

// Digits are gathered lowest first and written back in reverse, with zeros in front up to width.
// Value 0x1A at width 4 gives "001A", and value 0 gives "0".
char* formatHexDigits(char* p, unsigned value, int width) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char digits[kMaxHexDigits];
    int n = 0;
    do {
        digits[n++] = kDigits[value & 0x0F];
        value >>= 4;
    } while (value != 0);
    for (; width > n; --width) *p++ = '0';
    while (n > 0) *p++ = digits[--n];
    return p;
}

namespace {

using Bytes16 = unsigned char __attribute__((vector_size(16)));

// Sixteen bytes as their 32 "%02X" characters at p, lane-parallel; returns
// partial sums of the bytes.
PairOctet::Sums formatHex16(char* p, const unsigned char* bytes) {
    Bytes16 value;
    std::memcpy(&value, bytes, sizeof value);
    const Bytes16 high = value >> 4;
    const Bytes16 low = value & 0x0F;
    const auto digits = [](Bytes16 nibbles) {
        // The comparison sets a lane to all ones for nibbles above 9, so only those lanes get the
        // extra 'A' - '9' - 1 = 7; nibble 10 becomes 'A'.
        const Bytes16 letter = nibbles > 9;
        return nibbles + '0' + (letter & ('A' - '9' - 1));
    };
    // Interleaves the high and low nibbles so each byte's two digits come out in order: bytes 0–7
    // first, then bytes 8–15.
    const Bytes16 first = digits(
        __builtin_shufflevector(high, low, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
    const Bytes16 second = digits(__builtin_shufflevector(high, low, 8, 24, 9, 25, 10, 26, 11, 27,
                                                          12, 28, 13, 29, 14, 30, 15, 31));
    std::memcpy(p, &first, sizeof first);
    std::memcpy(p + sizeof first, &second, sizeof second);
    using Lanes = unsigned short __attribute__((vector_size(16)));
    const Lanes pairs = reinterpret_cast<Lanes>(value);
    // Adds the bytes in neighbouring pairs and then adds those sums pairwise; PairOctet::total
    // later folds the lanes into one sum.
    const auto halves = reinterpret_cast<PairOctet::Sums>((pairs & 0xFF) + (pairs >> 8));
    return (halves & 0xFFFF) + (halves >> 16);
}

} // namespace

// Formats sixteen bytes at a time and the rest one by one, and returns the sum of all the bytes.
// For n = 20 there is one vector pass and then four single bytes.
int writeHexBytes(OutFile& out, const unsigned char* bytes, int n) {
    char* p = out.reserve(2 * static_cast<std::size_t>(n));
    PairOctet::Sums sums{};
    for (; n >= 16; n -= 16, bytes += 16, p += 32) sums += formatHex16(p, bytes);
    int sum = static_cast<int>(PairOctet::total(sums));
    for (; n > 0; --n, ++bytes) {
        sum += *bytes;
        p = formatHex2(p, *bytes);
    }
    out.commit(p);
    return sum;
}

int writeHexPairs(OutFile& out, const char* text, int n) {
    char* p = out.reserve(kMaxHexDigits * static_cast<std::size_t>(n));
    int sum = 0;
    constexpr int kOctet = static_cast<int>(PairOctet::kPairs);
    PairOctet::Sums sums{};
    for (; n >= kOctet; n -= kOctet) {
        const PairOctet octet(text);
        // When an octet is not plain, it and every pair after it go through hexbyte and
        // formatHex2, one pair at a time.
        if (!octet.plain()) break;
        std::memcpy(p, text, 2 * kOctet);
        sums += octet.sums();
        text += 2 * kOctet;
        p += 2 * kOctet;
    }
    sum += static_cast<int>(PairOctet::total(sums));
    for (; n > 0; --n, text += 2) {
        const int value = hexbyte(text[0], text[1]);
        sum += value;
        p = formatHex2(p, static_cast<unsigned>(value));
    }
    out.commit(p);
    return sum;
}

void OutFile::write(const char* data, std::size_t n) {
    // Going past the buffer is allowed only when the buffer is empty; otherwise the buffered bytes
    // would land after this block.
    if (used_ == 0 && n >= kBlockSize) {
        writeThrough(data, n); // a large block goes straight to the file
        return;
    }
    while (n > 0) {
        // Copies in pieces of kMaxReserve, because a single reservation never holds more than
        // that.
        const std::size_t chunk = std::min(n, kMaxReserve);
        char* p = reserve(chunk);
        std::memcpy(p, data, chunk);
        commit(p + chunk);
        data += chunk;
        n -= chunk;
    }
}

void OutFile::writeBlock() {
    // Called once used_ has reached a full block; what lies beyond that block moves to the front
    // of the buffer.
    writeThrough(buffer_.get(), kBlockSize);
    used_ -= kBlockSize;
    std::memmove(buffer_.get(), buffer_.get() + kBlockSize, used_);
}

void OutFile::flush() {
    writeThrough(buffer_.get(), used_);
    used_ = 0;
}

void OutFile::writeThrough(const char* data, std::size_t left) {
    // After a failure nothing more is written, so every later write is silently dropped.
    while (left > 0 && !failed_) {
        const ssize_t done = ::write(fd_.get(), data, left);
        if (done < 0 && errno == EINTR) continue;
        // A return of 0 is also treated as failure, so the loop cannot spin without making
        // progress.
        if (done <= 0) {
            // Once a write fails the rest of the output is lost anyway.
            failed_ = true;
            break;
        }
        data += done;
        left -= static_cast<std::size_t>(done);
    }
}

bool OutFile::close() {
    // A file that is already closed just reports the failure state it ended with.
    if (!fd_.valid()) return !failed_;
    flush();
    // Buffered data is flushed first, and a failure of close itself also counts as a failed
    // output.
    if (!fd_.close()) failed_ = true;
    return !failed_;
}

} // namespace pelrec
