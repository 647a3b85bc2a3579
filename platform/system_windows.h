// SPDX-License-Identifier: MIT
// What the Windows sides of the seams share.
#ifndef PELREC_SYSTEM_WINDOWS_H
#define PELREC_SYSTEM_WINDOWS_H

#include "platform/system.h"

#include <optional>
#include <string>

#include <windows.h>

namespace pelrec {

// Others may read, write, rename and delete a file while it is open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The errno value for a reason the system gives.
int errnoFor(DWORD error);

// Names are strings of the ANSI code page (UTF-8 in the command, whose
// manifest says so) and read as its characters, never byte by byte: a second
// byte of a double-byte character may be 0x5C, a backslash alone. The wide
// calls take them, which reach paths past MAX_PATH where the ANSI calls stop.
// Nothing, with errno EILSEQ, for bytes that are no characters of the code
// page, or for a wide name it has no characters for.
std::optional<std::wstring> wideOf(const std::string& name);
std::optional<std::string> narrowOf(const std::wstring& name);
// A name as the wide calls reach it: a full path too long for MAX_PATH in its
// \\?\ form (which the system takes as it is: it is made full first), any
// other as given.
std::optional<std::wstring> systemName(const std::string& name);
std::wstring longForm(const std::wstring& name);
// The name made full as the system makes it; empty where it cannot be.
std::wstring fullPathOf(const std::wstring& name);

// Deletes the file of a name of the code page by its wide name.
bool deleteNamed(const char* path);

// Another program has the file open and keeps it from being deleted, and so
// from being replaced: nothing is to be written into it (EBUSY says so).
bool heldByAnother(const std::string& path);

// A handle as a binary, not inherited descriptor of the C runtime, which then
// closes it; the handle is closed and errno set when none can be made.
FileDescriptor descriptorOf(HANDLE handle, int flags);

} // namespace pelrec

#endif
