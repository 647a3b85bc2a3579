// SPDX-License-Identifier: MIT
// What the Windows sides of the seams share.
#ifndef PELREC_SYSTEM_WINDOWS_H
#define PELREC_SYSTEM_WINDOWS_H

#include "platform/system.h"

#include <windows.h>

namespace pelrec {

// Others may read, write, rename and delete a file while it is open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The errno value for a reason the system gives.
int errnoFor(DWORD error);

// A handle as a binary, not inherited descriptor of the C runtime, which then
// closes it; the handle is closed and errno set when none can be made.
FileDescriptor descriptorOf(HANDLE handle, int flags);

} // namespace pelrec

#endif
