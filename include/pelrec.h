// SPDX-License-Identifier: MIT
/* pelrec: converts ROM images between raw binary, Intel HEX and Motorola S-records.
 *
 * Each call converts one whole file into another and returns one of the result
 * codes below (PELREC_OK ... PELREC_ADDRESS_ERROR); no other value.
 * All arguments are NUL-terminated 8-bit strings owned by the caller. The ROM size
 * text is one of "16k" "32k" "64k" "128k" "256k" "512k" "1024k"; any other text
 * means 1024k.
 *
 * A call may run on any thread, also one with a stack of 64 KiB. While it writes
 * it blocks SIGPIPE and SIGXFSZ in the calling thread: a pipe without reader or
 * the file-size limit makes it return PELREC_FILE_ERROR, and the caller's mask,
 * handlers and pending signals are as they were. It holds an exclusive flock(2) on a regular
 * output from before emptying it until it closes it, so two calls writing one
 * output take turns. It acquires its memory before it empties the output, so
 * running short of memory leaves an old output as it was. On Windows no signal
 * is involved, and the lock is LockFileEx's, which also keeps other programs
 * from reading or writing the output meanwhile. */
#ifndef PELREC_H
#define PELREC_H

#ifdef __cplusplus
extern "C" {
#endif

/* The results of a call. */
enum {
    PELREC_OK = 0,           /* conversion finished */
    PELREC_FILE_ERROR = 1,   /* the input cannot be opened or read, the output cannot be
                                created or written, or both names are the same file */
    PELREC_SIZE_ERROR = 2,   /* the binary input is larger than the ROM size (b2h only) */
    PELREC_ADDRESS_ERROR = 5 /* a record lies outside the permitted address range */
};

/* The library exports these under the names _b2h, _h2b, _m2h and _h2m (the
 * assembler labels below). C and C++ callers write b2h(...); a caller that looks
 * a conversion up by name, with dlsym(), GetProcAddress() or Python's ctypes,
 * asks for "_b2h".
 *
 * On Windows pelrec.dll exports the four names (pelrec.def says which), cdecl.
 * Where the compiler puts a prefix in front of C names (32-bit Windows: "_"),
 * the label carries it too, so that the name exported stays _b2h. A compiler
 * without assembler labels (Microsoft's) calls _b2h(...), which b2h names. */
#ifdef _WIN32
#define PELREC_EXPORT
#define PELREC_CALL __cdecl
#else
#define PELREC_EXPORT __attribute__((visibility("default")))
#define PELREC_CALL
#endif

#if defined(_MSC_VER) && !defined(__GNUC__)
PELREC_EXPORT int PELREC_CALL _b2h(const char* input, const char* output, const char* romsize);
PELREC_EXPORT int PELREC_CALL _h2b(const char* input, const char* output, const char* romsize);
PELREC_EXPORT int PELREC_CALL _m2h(const char* input, const char* output);
PELREC_EXPORT int PELREC_CALL _h2m(const char* input, const char* output);
#define b2h _b2h
#define h2b _h2b
#define m2h _m2h
#define h2m _h2m
#else
#define PELREC_STRING_(text) #text
#define PELREC_STRING(text) PELREC_STRING_(text)
#ifdef __USER_LABEL_PREFIX__
#define PELREC_LABEL(name) __asm__(PELREC_STRING(__USER_LABEL_PREFIX__) name)
#else
#define PELREC_LABEL(name) __asm__(name)
#endif
PELREC_EXPORT int PELREC_CALL b2h(const char* input, const char* output, const char* romsize)
    PELREC_LABEL("_b2h");
PELREC_EXPORT int PELREC_CALL h2b(const char* input, const char* output, const char* romsize)
    PELREC_LABEL("_h2b");
PELREC_EXPORT int PELREC_CALL m2h(const char* input, const char* output) PELREC_LABEL("_m2h");
PELREC_EXPORT int PELREC_CALL h2m(const char* input, const char* output) PELREC_LABEL("_h2m");
#endif

#ifdef __cplusplus
}
#endif

#endif
