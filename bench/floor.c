/* The least a conversion has to do, as a program: pelrec_floor IN OUT BYTES reads
 * IN whole into one buffer and writes a file of BYTES bytes from it in one write. */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 4) return 9;
    const int in = open(argv[1], O_RDONLY);
    struct stat info;
    if (in < 0 || fstat(in, &info) != 0) return 1;
    const size_t inBytes = (size_t)info.st_size;
    const size_t outBytes = (size_t)atol(argv[3]);
    char* buffer = malloc(inBytes > outBytes ? inBytes : outBytes);
    if (buffer == NULL) return 1;
    for (size_t got = 0; got < inBytes;) {
        const ssize_t n = read(in, buffer + got, inBytes - got);
        if (n <= 0) return 1;
        got += (size_t)n;
    }
    close(in);
    const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || write(out, buffer, outBytes) != (ssize_t)outBytes) return 1;
    free(buffer);
    return close(out) == 0 ? 0 : 1;
}
