// SPDX-License-Identifier: MIT
// Result codes and the messages that go with them.
#ifndef PELREC_RESULTS_H
#define PELREC_RESULTS_H

#include "pelrec.h"

namespace pelrec {

// The public result codes (pelrec.h) under the internal layer's names.
enum Result : int {
    kOk = PELREC_OK,
    kFileError = PELREC_FILE_ERROR,       // cannot open, create, read or write a file
    kSizeError = PELREC_SIZE_ERROR,       // binary input larger than the ROM size
    kAddressError = PELREC_ADDRESS_ERROR, // a record outside the permitted address range
};

// The one line a failed conversion writes to standard output; nullptr for codes
// that write nothing.
const char* messageFor(Result result);

} // namespace pelrec

#endif
