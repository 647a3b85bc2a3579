// SPDX-License-Identifier: MIT
/* The least a conversion has to do, as a program:
 *
 *   pelrec_floor IN OUT BYTES          reads IN whole into one buffer and writes
 *                                      a file of BYTES bytes from it in one write
 *   pelrec_floor IN OUT BYTES blocks   the same through one 64 KiB buffer, in
 *                                      64 KiB reads and writes
 *   pelrec_floor IN OUT BYTES durable  as the first, into a new file beside OUT
 *                                      that is synced, renamed to OUT, and its
 *                                      folder synced: what it takes for an output
 *                                      to survive a crash once a program ends
 *
 * Built as pelrec_floor_static too: linked statically, the least any program
 * can start in.
 */
#include <fcntl.h>
#include <libgen.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kBlock = 1 << 16 };

static int readWhole(int in, char* buffer, size_t size) {
    for (size_t got = 0; got < size;) {
        const ssize_t n = read(in, buffer + got, size - got);
        if (n <= 0) return 0;
        got += (size_t)n;
    }
    return 1;
}

static int readBlocks(int in, char* buffer) {
    ssize_t n;
    while ((n = read(in, buffer, kBlock)) > 0) continue;
    return n == 0;
}

static int writeBlocks(int out, const char* buffer, size_t size) {
    for (size_t left = size; left > 0;) {
        const ssize_t n = write(out, buffer, left < kBlock ? left : kBlock);
        if (n <= 0) return 0;
        left -= (size_t)n;
    }
    return 1;
}

// Syncs the file, puts it in place of target and syncs the folder.
static int putInPlace(int out, const char* temp, const char* target) {
    if (fdatasync(out) != 0 || close(out) != 0 || rename(temp, target) != 0) return 0;
    char folderName[4096];
    snprintf(folderName, sizeof folderName, "%s", target);
    const int folder = open(dirname(folderName), O_RDONLY | O_DIRECTORY);
    return folder >= 0 && fsync(folder) == 0 && close(folder) == 0;
}

int main(int argc, char** argv) {
    const char* mode = argc == 5 ? argv[4] : "";
    if (argc != 4 && !(argc == 5 && (strcmp(mode, "blocks") == 0 || strcmp(mode, "durable") == 0)))
        return 9;
    const int whole = strcmp(mode, "blocks") != 0;
    const int durable = strcmp(mode, "durable") == 0;
    const int in = open(argv[1], O_RDONLY);
    struct stat info;
    if (in < 0 || fstat(in, &info) != 0) return 1;
    const size_t inBytes = (size_t)info.st_size;
    const size_t outBytes = (size_t)atol(argv[3]);
    char* buffer = malloc(whole ? (inBytes > outBytes ? inBytes : outBytes) : kBlock);
    if (buffer == NULL) return 1;
    if (!(whole ? readWhole(in, buffer, inBytes) : readBlocks(in, buffer))) return 1;
    close(in);
    char temp[4096];
    snprintf(temp, sizeof temp, "%s.floor", argv[2]);
    const int out = open(durable ? temp : argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) return 1;
    const int written = whole ? write(out, buffer, outBytes) == (ssize_t)outBytes
                              : writeBlocks(out, buffer, outBytes);
    free(buffer);
    if (durable) return written && putInPlace(out, temp, argv[2]) ? 0 : 1;
    return close(out) == 0 && written ? 0 : 1;
}
