// SPDX-License-Identifier: MIT
/* pelrec: converts ROM images between raw binary, Intel HEX and Motorola S-records.
 *
 * Each call converts one whole file into another and returns:
 *   0  conversion finished
 *   1  the input cannot be opened or read, the output cannot be created or written,
 *      or both names are the same file
 *   2  the binary input is larger than the ROM size   (b2h only)
 *   5  a record lies outside the permitted address range
 * All arguments are NUL-terminated 8-bit strings owned by the caller. The ROM size
 * text is one of "16k" "32k" "64k" "128k" "256k" "512k" "1024k"; any other text
 * means 1024k.
 *
 * A call may run on any thread, also one with a stack of 64 KiB. While it writes
 * it blocks SIGPIPE and SIGXFSZ in the calling thread: a pipe without reader or
 * the file-size limit makes it return 1, and the caller's mask, handlers and
 * pending signals are as they were. It holds an exclusive flock(2) on a regular
 * output from before emptying it until it closes it, so two calls writing one
 * output take turns. It acquires its memory before it empties the output, so
 * running short of memory leaves an old output as it was. */
#ifndef PELREC_H
#define PELREC_H

#ifdef __cplusplus
extern "C" {
#endif

#define PELREC_EXPORT __attribute__((visibility("default")))

/* The library exports these under the names _b2h, _h2b, _m2h and _h2m (the
 * assembler labels below). C and C++ callers write b2h(...); a caller that looks
 * a conversion up by name, with dlsym() or Python's ctypes, asks for "_b2h". */
PELREC_EXPORT int b2h(const char* input, const char* output, const char* romsize) __asm__("_b2h");
PELREC_EXPORT int h2b(const char* input, const char* output, const char* romsize) __asm__("_h2b");
PELREC_EXPORT int m2h(const char* input, const char* output) __asm__("_m2h");
PELREC_EXPORT int h2m(const char* input, const char* output) __asm__("_h2m");

#ifdef __cplusplus
}
#endif

#endif
