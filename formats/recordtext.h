// SPDX-License-Identifier: MIT
// The text of one record being written, with the running sum of the bytes its
// fields stand for: every field is summed where it is printed, so the checksum
// cannot drift from the text. Both record writers build their records on it.
#ifndef PELREC_RECORDTEXT_H
#define PELREC_RECORDTEXT_H

#include "formats/hextext.h"
#include "platform/files.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace pelrec {

class RecordText {
  public:
    // A value of the given bytes, high first, printed as 2 * bytes digits (more
    // when a damaged input's value needs them).
    struct Field {
        unsigned value;
        int bytes;
    };

    explicit RecordText(OutFile& out) : out_(out) {}

    // Starts a record: its start code (not summed), then its header fields, all
    // in one stretch of the output.
    template <class... Fields> void start(std::string_view code, Fields... fields) {
        char* p = out_.reserve(code.size() + kMaxHexDigits * sizeof...(fields));
        p = std::copy(code.begin(), code.end(), p);
        sum_ = 0;
        ((p = put(p, fields)), ...);
        out_.commit(p);
    }
    // One more field, after the header.
    void field(Field f) { out_.commit(put(out_.reserve(kMaxHexDigits), f)); }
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
    // Every field goes through here: printed at p, and the low eight bits of each
    // of its bytes added to the sum.
    char* put(char* p, Field f) {
        for (int i = 0; i < f.bytes; ++i) sum_ += (f.value >> (8 * i)) & 0xFF;
        return formatHex(p, f.value, 2 * f.bytes);
    }

    OutFile& out_;
    unsigned sum_ = 0;
};

} // namespace pelrec

#endif
