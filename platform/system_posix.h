// SPDX-License-Identifier: MIT
// What the POSIX sides of the seams share.
#ifndef PELREC_SYSTEM_POSIX_H
#define PELREC_SYSTEM_POSIX_H

#include "platform/system.h"

#include <sys/stat.h>

namespace pelrec {

FileStatus statusFrom(const struct stat& info);

} // namespace pelrec

#endif
