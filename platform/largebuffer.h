// SPDX-License-Identifier: MIT
// An allocator for buffers that grow to megabytes, as an image's bytes do: in
// huge pages where the system offers them, so that filling one faults once per
// 2 MiB rather than once per 4 KiB page (on a virtual machine a fault can cost
// ten microseconds, which for a few megabytes is more than reading them).
// Smaller buffers come from the heap, where a huge page would waste memory.
#ifndef PELREC_LARGEBUFFER_H
#define PELREC_LARGEBUFFER_H

#include "platform/system.h"

#include <cstddef>
#include <limits>
#include <new>
#include <vector>

namespace pelrec {

// Buffers from this size on go in huge pages where the system offers them.
// The break-even is where faulting in 4 KiB pages costs as much as mapping and
// filling one huge page, about 2 ms: 512 KiB is 128 faults, which at the tens
// of microseconds a fault costs on a quiet virtual machine is about that. Under
// load faults cost more (a shared build machine gave 0.3 ms each, the huge page
// ahead from 16 KiB on), so from here on the huge page is the faster wherever
// the program runs, and below it the 2 MiB it takes are not worth a gain that
// only a busy machine gives.
constexpr std::size_t kHugePagesFrom = std::size_t{512} << 10;

template <class T> class LargeBufferAllocator {
  public:
    using value_type = T;

    LargeBufferAllocator() = default;
    template <class U> explicit LargeBufferAllocator(const LargeBufferAllocator<U>&) {}

    T* allocate(std::size_t n) {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        if (!inHugePages(n)) return static_cast<T*>(::operator new(n * sizeof(T)));
        unsigned char* pages = mapHugePages(n * sizeof(T));
        if (pages == nullptr) throw std::bad_alloc();
        return reinterpret_cast<T*>(pages);
    }

    void deallocate(T* p, std::size_t n) {
        if (inHugePages(n))
            unmapHugePages(reinterpret_cast<unsigned char*>(p), n * sizeof(T));
        else
            ::operator delete(p);
    }

    friend bool operator==(const LargeBufferAllocator&, const LargeBufferAllocator&) {
        return true;
    }

  private:
    static bool inHugePages(std::size_t n) {
        return hugePagesOffered() && n * sizeof(T) >= kHugePagesFrom;
    }
};

template <class T> using LargeBuffer = std::vector<T, LargeBufferAllocator<T>>;

} // namespace pelrec

#endif
