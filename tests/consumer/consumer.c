// SPDX-License-Identifier: MIT
/* Built against an installed pelrec: converts six bytes and checks the records. */
#include <pelrec.h>
#include <stdio.h>
#include <string.h>

int main(void) {
    FILE* in = fopen("consumer.bin", "wb");
    if (!in || fwrite("pelrec", 1, 6, in) != 6 || fclose(in) != 0) return 2;
    if (b2h("consumer.bin", "consumer.hex", "16k") != PELREC_OK) return 3;
    char got[128] = {0};
    FILE* out = fopen("consumer.hex", "rb");
    if (!out || fread(got, 1, sizeof got - 1, out) == 0 || fclose(out) != 0) return 4;
    return strcmp(got, ":020000020000FC\r\n:0600000070656C7265637F\r\n:00000001FF\r\n") != 0;
}
