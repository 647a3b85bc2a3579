// SPDX-License-Identifier: MIT
// A conversion acquires all it needs before it empties its output: when any one
// of its allocations fails, or the address space runs out, an old output stays
// as it was. This program replaces the global allocation functions to make one
// allocation fail, so it runs apart from the other tests.
#include "exports.h"
#include "rows.h"
#include "testfiles.h"
#include "unprivileged.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <new>

namespace {

// Allocations to let through before the one that fails; negative: none fails.
long allocationsBeforeFailure = -1;
bool failedOne = false;

bool failsNow() {
    if (allocationsBeforeFailure < 0) return false;
    if (allocationsBeforeFailure-- > 0) return false;
    failedOne = true;
    return true;
}

void* allocate(std::size_t size) noexcept {
    return failsNow() ? nullptr : std::malloc(size == 0 ? 1 : size);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
    if (failsNow()) return nullptr;
    const auto align = static_cast<std::size_t>(alignment);
    return std::aligned_alloc(align, (size + align - 1) / align * align);
}

template <class T> T orThrow(T p) {
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

} // namespace

void* operator new(std::size_t size) {
    return orThrow(allocate(size));
}
void* operator new[](std::size_t size) {
    return orThrow(allocate(size));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return orThrow(allocateAligned(size, alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return orThrow(allocateAligned(size, alignment));
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace pelrec {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

const std::string kOldOutput = "the old output, which a failed call must leave\n";

class FailingAllocation : public ::testing::TestWithParam<testing::Export> {};

// Each allocation of the call in turn fails, until the call makes no more.
TEST_P(FailingAllocation, LeavesTheOldOutputAsItWas) {
    TempDir dir;
    const std::string in = dir / "in", out = dir / "out";
    writeFile(in, GetParam().validInput);
    long failing = 0;
    for (;; ++failing) {
        writeFile(out, kOldOutput);
        failedOne = false;
        allocationsBeforeFailure = failing;
        const int result = GetParam().call(in.c_str(), out.c_str());
        allocationsBeforeFailure = -1;
        if (!failedOne) {
            EXPECT_EQ(result, 0);
            break;
        }
        EXPECT_EQ(result, 1) << "allocation " << failing << " failed";
        EXPECT_EQ(readFile(out), kOldOutput) << "allocation " << failing << " failed";
    }
    EXPECT_GT(failing, 0) << "the call allocates nothing";
}

INSTANTIATE_TEST_SUITE_P(EveryExport, FailingAllocation, ::testing::ValuesIn(testing::kExports),
                         testing::rowName);

// h2b's image of a 1 MiB ROM is mapped, not allocated: a limit on the address
// space, set in a child, makes the mapping fail.
TEST(AddressSpaceLimit, LeavesH2bsOldOutputAsItWas) {
    // AddressSanitizer's shadow memory takes the address space far beyond any
    // such limit, and its own allocations would fail first. GCC says it is
    // there by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "not under AddressSanitizer";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "not under AddressSanitizer";
#endif
#endif
    TempDir dir;
    const std::string in = dir / "in", out = dir / "out";
    writeFile(in, ":0100000055AA\n");
    const std::string old(0x100000, 'o');
    writeFile(out, old);
    const int result = testing::inForkedChild([&] {
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        // Room for the call's buffers, not for an image of 1 MiB.
        const rlimit room{static_cast<rlim_t>(pages * ::sysconf(_SC_PAGESIZE) + 0x80000),
                          RLIM_INFINITY};
        if (::setrlimit(RLIMIT_AS, &room) != 0) return 100;
        return h2b(in.c_str(), out.c_str(), "1024k");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(readFile(out) == old, true) << "the old output changed";
}

} // namespace
} // namespace pelrec
