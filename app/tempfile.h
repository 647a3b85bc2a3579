// SPDX-License-Identifier: MIT
// Care for the temporary file a conversion between binary and S-records goes
// through (two calls, by way of Intel HEX): its directory may be shared with
// other windows and other users.
#ifndef PELGRIN_TEMPFILE_H
#define PELGRIN_TEMPFILE_H

// An exclusive advisory lock on the current directory while the object lives.
// Every window holds it for a conversion's two calls and for the deletion
// after it, and never while a box is open, so windows in one directory take
// turns without waiting on a user. Where the file system has no locks the calls run unlocked.
class CurrentDirectoryLock {
  public:
    CurrentDirectoryLock();
    ~CurrentDirectoryLock();
    CurrentDirectoryLock(const CurrentDirectoryLock&) = delete;
    CurrentDirectoryLock& operator=(const CurrentDirectoryLock&) = delete;

  private:
    int fd_;
};

enum class Claim {
    Refused, // not a file the library may write through
    Absent,  // nothing there: the first call makes it when it succeeds
    Reused,  // left by an earlier conversion
};

// Whether the file may carry a conversion: missing, or left by an earlier one as a
// regular file of the user's with no other link. Never a symbolic link, which
// the library would follow, nor anything else. The library makes the file only
// when the first call succeeds, and a failed call leaves one as it was.
Claim claimTempFile(const char* name);

// Whether nothing is left under the name, of any kind.
bool isGone(const char* name);

#endif
