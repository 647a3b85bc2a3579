// SPDX-License-Identifier: MIT
#include "formats/results.h"

namespace pelrec {

// Only size and address errors have a line; kOk, kFileError and any other code get nullptr.
const char* messageFor(Result result) {
    switch (result) {
    case kSizeError:
        return "File size error.\n";
    case kAddressError:
        return "Address error!\n";
    default:
        return nullptr;
    }
}

} // namespace pelrec
