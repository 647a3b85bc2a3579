// SPDX-License-Identifier: MIT
// The temporary files of the command's outputs not yet put in place, for the
// handlers that remove them when the command is ended: a table of fixed size,
// which a signal handler may read. Only the command has it; the shared
// library installs no handlers and names no temporary file it could leave.
#ifndef PELREC_TEMPFILES_H
#define PELREC_TEMPFILES_H

#include "platform/replace.h"

namespace pelrec {

// Watches each temporary file in the table, the handlers installed with the
// first (SIGINT, SIGTERM and SIGHUP, unless ignored; on Windows the console's
// ends). A path stays the caller's and must outlive its entry; a full table
// refuses it.
extern const TempFileWatch kCommandTempFiles;

// Removes every temporary file not yet put in place; safe in a signal handler.
void removeTempFiles() noexcept;

} // namespace pelrec

#endif
