/* One conversion as a program of its own: pelrec_convert b2h|h2b|m2h|h2m IN OUT [ROM].
 * Exits with the conversion's result code (9 for bad arguments). A plain C program,
 * so that its start-up costs what the floor program's does. */
#include "pelrec.h"

#include <string.h>

int main(int argc, char** argv) {
    if (argc < 4) return 9;
    const char* rom = argc > 4 ? argv[4] : "1024k";
    if (strcmp(argv[1], "b2h") == 0) return b2h(argv[2], argv[3], rom);
    if (strcmp(argv[1], "h2b") == 0) return h2b(argv[2], argv[3], rom);
    if (strcmp(argv[1], "m2h") == 0) return m2h(argv[2], argv[3]);
    if (strcmp(argv[1], "h2m") == 0) return h2m(argv[2], argv[3]);
    return 9;
}
