// SPDX-License-Identifier: MIT
#include "romimage.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <cstring>

namespace pelrec {

RomImage::RomImage(std::uint32_t bytes) : huge_(bytes >= kHugeFrom ? mapHugePage() : nullptr) {
    if (huge_ == nullptr) plain_.reset(new unsigned char[bytes]);
    std::memset(data(), 0xFF, bytes);
    // AddressSanitizer sees the end of a plain allocation by itself; in the huge
    // page it is told.
    if (huge_ != nullptr) ASAN_POISON_MEMORY_REGION(huge_ + bytes, kHugePage - bytes);
}

RomImage::~RomImage() {
    if (huge_ == nullptr) return;
    ASAN_UNPOISON_MEMORY_REGION(huge_, kHugePage);
    ::munmap(huge_, kHugePage);
}

unsigned char* RomImage::mapHugePage() {
    void* mapped =
        ::mmap(nullptr, 2 * kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    // Keep one aligned huge page of the two mapped, and give back the rest.
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned != start) ::munmap(mapped, aligned - start);
    ::munmap(reinterpret_cast<void*>(aligned + kHugePage), start + kHugePage - aligned);
    auto* page = reinterpret_cast<unsigned char*>(aligned);
    ::madvise(page, kHugePage, MADV_HUGEPAGE); // only a hint
    return page;
}

} // namespace pelrec
