// SPDX-License-Identifier: MIT
#include "formats/recordtext.h"

namespace pelrec {

// Only the low byte is printed, so SRecordWriter's ~sum() needs no masking.
void RecordText::end(unsigned checksum) {
    char* p = out_.reserve(2 + OutFile::kMaxLineEnd);
    out_.commit(out_.lineEnd(formatHex2(p, checksum & 0xFF)));
}

} // namespace pelrec
