// SPDX-License-Identifier: MIT
/* Runs a list of conversions, one a line: EXPORT TAB INPUT TAB OUTPUT [TAB ROM],
 * and prints each line's number and result after it, as the library's messages
 * come: the same program on Linux and on Windows, so that their transcripts and
 * outputs can be compared byte for byte. A plain C caller of pelrec.h.
 *
 * On Windows standard output is put in binary mode first: in the C runtime's
 * default text mode the library's message lines end in CR LF there. */
#include "pelrec.h"

#include <stdio.h>
#include <string.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

enum { kFields = 4, kLine = 4096 };

/* Splits line at its tabs into at most kFields fields; returns how many. */
static int split(char* line, char* fields[kFields]) {
    int n = 0;
    fields[n++] = line;
    for (char* p = line; *p != '\0'; ++p) {
        if (*p == '\n' || *p == '\r') {
            *p = '\0';
            break;
        }
        if (*p == '\t' && n < kFields) {
            *p = '\0';
            fields[n++] = p + 1;
        }
    }
    return n;
}

static int convert(char* fields[kFields], int n) {
    const char* rom = n > 3 ? fields[3] : "";
    if (strcmp(fields[0], "b2h") == 0) return b2h(fields[1], fields[2], rom);
    if (strcmp(fields[0], "h2b") == 0) return h2b(fields[1], fields[2], rom);
    if (strcmp(fields[0], "m2h") == 0) return m2h(fields[1], fields[2]);
    if (strcmp(fields[0], "h2m") == 0) return h2m(fields[1], fields[2]);
    return -1;
}

int main(int argc, char** argv) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (argc != 2) {
        fprintf(stderr, "usage: %s JOBS\n", argv[0]);
        return 2;
    }
    FILE* jobs = fopen(argv[1], "rb");
    if (jobs == NULL) {
        perror(argv[1]);
        return 2;
    }
    char line[kLine];
    for (long number = 1; fgets(line, sizeof line, jobs) != NULL; ++number) {
        char* fields[kFields];
        const int n = split(line, fields);
        if (n < 3) {
            fprintf(stderr, "%s:%ld: not EXPORT TAB INPUT TAB OUTPUT [TAB ROM]\n", argv[1], number);
            return 2;
        }
        const int result = convert(fields, n);
        if (result < 0) {
            fprintf(stderr, "%s:%ld: no export %s\n", argv[1], number, fields[0]);
            return 2;
        }
        printf("%ld %s: %d\n", number, fields[0], result);
        fflush(stdout);
    }
    fclose(jobs);
    return 0;
}
