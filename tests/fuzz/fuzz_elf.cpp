// SPDX-License-Identifier: MIT
// The ELF reader on any bytes: libelf reads or refuses them, and we take what it
// gives without a fault. What reads is sections in the 32-bit space. Every
// other input also reads its sections by name, as --remove-section asks.
#include "harness.h"
#include "image/elfimage.h"

#include <sys/mman.h>
#include <unistd.h>

using namespace pelrec;
using namespace pelrec::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const int fd = ::memfd_create("elf", 0);
    require(fd >= 0, "no memory file");
    require(::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0, "cannot empty");
    require(::write(fd, data, size) == static_cast<ssize_t>(size), "cannot write");
    require(::lseek(fd, 0, SEEK_SET) == 0, "cannot rewind");
    InFile in(FileDescriptor(::dup(fd)), InputMode::Binary, size);
    Image image;
    const SectionChoice byName{{}, {".e*", "!.eh_frame"}};
    const Result result = buildFromElf(image, in, {}, size % 2 == 0 ? SectionChoice{} : byName);
    require(oneOf(result, {kOk, kFileError, kAddressError}), "an unexpected result");
    if (result == kOk) require(!image.empty(), "an ELF read with nothing loaded");
    return 0;
}
