// The text of one record being written, with the running sum of the bytes its
// fields stand for: every field is summed where it is printed, so the checksum
// cannot drift from the text. Both record writers build their records on it.
#ifndef PELREC_RECORDTEXT_H
#define PELREC_RECORDTEXT_H

#include "files.h"
#include "hextext.h"

#include <algorithm>
#include <cstddef>

namespace pelrec {

class RecordText {
  public:
    explicit RecordText(OutFile& out) : out_(out) {}

    // Starts a record with its start code (not summed) and a sum of 0.
    void start(const char* code, std::size_t length) {
        out_.commit(std::copy(code, code + length, out_.reserve(length)));
        sum_ = 0;
    }
    // A field of the given bytes, high first, as 2 * bytes digits (more when a
    // damaged input's value needs them); each byte's low eight bits are summed.
    void field(unsigned value, int bytes) {
        out_.commit(formatHex(out_.reserve(kMaxHexDigits), value, 2 * bytes));
        for (int i = 0; i < bytes; ++i) sum_ += (value >> (8 * i)) & 0xFF;
    }
    // n data bytes, or n digit pairs as read from another record.
    void bytes(const unsigned char* data, std::size_t n) {
        out_.commit(formatHexBytes(out_.reserve(2 * n), data, n, sum_));
    }
    void pairs(const char* text, std::size_t n) {
        out_.commit(formatHexPairs(out_.reserve(kMaxHexDigits * n), text, n, sum_));
    }
    unsigned sum() const { return sum_; }
    // Ends the record with its checksum pair and the line end.
    void end(unsigned checksum);

  private:
    OutFile& out_;
    unsigned sum_ = 0;
};

} // namespace pelrec

#endif
