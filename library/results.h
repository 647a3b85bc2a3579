// SPDX-License-Identifier: MIT
// Result codes and the messages that go with them.
#ifndef PELREC_RESULTS_H
#define PELREC_RESULTS_H

namespace pelrec {

enum Result : int {
    kOk = 0,
    kFileError = 1,    // cannot open, create, read or write a file
    kSizeError = 2,    // binary input larger than the ROM size
    kAddressError = 5, // a record outside the permitted address range
};

// The one line a failed conversion writes to standard output; nullptr for codes
// that write nothing.
const char* messageFor(Result result);

} // namespace pelrec

#endif
