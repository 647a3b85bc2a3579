// SPDX-License-Identifier: MIT
/* One conversion as a program of its own: pelrec_convert b2h|h2b|m2h|h2m IN OUT [ROM].
 * Exits with the conversion's result code (9 for bad arguments). A plain C program,
 * so that its start-up costs what the floor program's does.
 *
 * With PELREC_PEAK_MEMORY set, it also prints its peak resident memory in KB to
 * standard error: the kernel's own figure for this program, which the rusage of
 * a child forked from a large parent would overstate. */
#include "pelrec.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int convert(int argc, char** argv) {
    const char* rom = argc > 4 ? argv[4] : "1024k";
    if (strcmp(argv[1], "b2h") == 0) return b2h(argv[2], argv[3], rom);
    if (strcmp(argv[1], "h2b") == 0) return h2b(argv[2], argv[3], rom);
    if (strcmp(argv[1], "m2h") == 0) return m2h(argv[2], argv[3]);
    if (strcmp(argv[1], "h2m") == 0) return h2m(argv[2], argv[3]);
    return 9;
}

static void reportPeakMemory(void) {
    FILE* status = fopen("/proc/self/status", "r");
    if (status == NULL) return;
    char line[256];
    while (fgets(line, sizeof line, status) != NULL) {
        if (strncmp(line, "VmHWM:", 6) == 0) fprintf(stderr, "peak %ld KB\n", atol(line + 6));
    }
    fclose(status);
}

int main(int argc, char** argv) {
    if (argc < 4) return 9;
    const int result = convert(argc, argv);
    if (getenv("PELREC_PEAK_MEMORY") != NULL) reportPeakMemory();
    return result;
}
