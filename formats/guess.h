// SPDX-License-Identifier: MIT
// Which text format an input holds, as its readers tell: the format whose
// decoder takes one of the input's first lines as a record without damage.
#ifndef PELREC_GUESS_H
#define PELREC_GUESS_H

#include "formats/formats.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace pelrec {

// The start of an input the guess looks at: a few hundred lines of records.
constexpr std::size_t kGuessBytes = 16 * 1024;

struct TextGuess {
    std::optional<Format> format; // nothing: no text format's records (binary, or a text of none)
    bool certain = false;         // told by an undamaged record, which no later line can change
};

// The text format of the first line of head that its reader takes as a record
// without damage; failing any, of the first line whose only fault is its checksum. A
// UTF-8 byte-order mark, blank lines and lines no reader takes are passed
// over, so a damaged first line does not decide. whole: head is the whole
// input, so that its last line is complete.
TextGuess textFormatOf(std::string_view head, bool whole);

} // namespace pelrec

#endif
