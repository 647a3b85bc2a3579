// SPDX-License-Identifier: MIT
// What a strict reading finds wrong with the lines of a text input: a line that
// is not a record, a record shorter than its count, a wrong checksum. The
// lenient readers skip or take such lines as they stand; a reader given a sink
// also tells it of each one.
#ifndef PELREC_DAMAGE_H
#define PELREC_DAMAGE_H

#include "linereader.h"

#include <cstddef>
#include <string>

namespace pelrec {

enum class Fault { NotARecord, ShortRecord, Checksum };

struct Damage {
    std::size_t line;
    Fault fault;
    int found = 0;    // for Checksum: the checksum the record holds
    int expected = 0; // and the one its bytes give
};

// "not a record", "short record", "checksum 0x22, should be 0x25".
std::string describe(const Damage& damage);

class DamageSink {
  public:
    virtual ~DamageSink() = default;
    virtual void damaged(const Damage& damage) = 0;
};

// Where a record format keeps its fields, as far as checking a line needs.
struct LineLayout {
    char start;              // the start code
    std::size_t countAt;     // position of the count pair, also the first summed pair
    std::size_t digitTypeAt; // a position that must hold '0' to '9', or 0 for none
    int extraPairs;          // pairs summed beyond the count's value
    bool twosComplement;     // checksum -sum, else ~sum
};

// Checks the line that piece begins (blank lines pass) and tells the sink what is
// wrong with it, if anything.
void inspectLine(const Piece& piece, const LineLayout& layout, DamageSink& sink);

} // namespace pelrec

#endif
