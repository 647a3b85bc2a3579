// SPDX-License-Identifier: MIT
// How a decoder tells its sink of a damaged line: from the positions it has
// reached, as it reaches them. Only a piece that begins its line is judged
// (the later pieces of a line longer than one read belong to the line begun),
// and a blank line is no damage. Without a sink nothing is checked.
#ifndef PELREC_DAMAGE_H
#define PELREC_DAMAGE_H

#include "formats/diagnostics.h"
#include "formats/linereader.h"

#include <cstddef>

namespace pelrec {

class LineDamage {
  public:
    LineDamage(const LinePiece& piece, Diagnostics* sink)
        : piece_(piece), sink_(piece.startsLine ? sink : nullptr) {}

    // Whether anyone is told: a decoder spends nothing on checks otherwise.
    bool checked() const { return sink_ != nullptr; }

    // Each returns false, for a decoder that passes the line over to return.
    bool notARecord() const;
    bool shortRecord() const;

    // Checks a record whose summed bytes are the digit pairs from position from
    // on, and whose checksum pair follows them: short when the line ends first,
    // else damaged when the checksum is not the two's complement (Intel HEX) or
    // the one's complement (S-records) of their sum.
    void checkRecord(std::size_t from, std::size_t pairs, bool twosComplement) const {
        if (checked()) checkSum(from, pairs, twosComplement);
    }

  private:
    void checkSum(std::size_t from, std::size_t pairs, bool twosComplement) const;
    void tell(Kind kind, std::string what) const;

    const LinePiece& piece_;
    Diagnostics* sink_;
};

} // namespace pelrec

#endif
