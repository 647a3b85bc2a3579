/* The least a conversion has to do, as a program: pelrec_floor IN OUT BYTES reads
 * IN whole and writes a file of BYTES bytes. */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

static char buffer[1 << 16];

int main(int argc, char** argv) {
    if (argc != 4) return 9;
    const int in = open(argv[1], O_RDONLY);
    if (in < 0) return 1;
    ssize_t got;
    while ((got = read(in, buffer, sizeof buffer)) > 0) continue;
    close(in);
    const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (got < 0 || out < 0) return 1;
    for (long left = atol(argv[3]); left > 0;) {
        const ssize_t n =
            write(out, buffer, left < (long)sizeof buffer ? (size_t)left : sizeof buffer);
        if (n <= 0) return 1;
        left -= n;
    }
    return close(out) == 0 ? 0 : 1;
}
