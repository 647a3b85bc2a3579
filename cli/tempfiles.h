// SPDX-License-Identifier: MIT
// The temporary files of the outputs not yet put in place, for the handlers
// that remove them when the command is ended: a table of fixed size, which a
// signal handler may read.
#ifndef PELREC_TEMPFILES_H
#define PELREC_TEMPFILES_H

namespace pelrec {

// The path stays the caller's and must outlive its entry; false when the
// table is full.
bool watchTempFile(const char* path);
void unwatchTempFile(const char* path);
// Calls remove(path) for every entry; safe in a signal handler.
void forEachTempFile(void (*remove)(const char* path)) noexcept;

} // namespace pelrec

#endif
