#include "romsize.h"

#include <cstring>

namespace pelrec {

std::uint32_t romsize(const char* text) {
    static constexpr struct {
        const char* name;
        std::uint32_t bytes;
    } kSizes[] = {
        {"16k", 0x4000},   {"32k", 0x8000},   {"64k", 0x10000},    {"128k", 0x20000},
        {"256k", 0x40000}, {"512k", 0x80000}, {"1024k", 0x100000},
    };
    if (text == nullptr) return kMaxRom;
    for (const auto& size : kSizes) {
        if (std::strcmp(text, size.name) == 0) return size.bytes;
    }
    return kMaxRom;
}

} // namespace pelrec
