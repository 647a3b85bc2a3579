// SPDX-License-Identifier: MIT
#include "formats/hextext.h"

#include <cstdio>

namespace pelrec {

// Padding works as in printf: hexText(0x1F, 4) gives "0x001F", and a value wider than digits keeps
// all its digits.
std::string hexText(std::uint64_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

// Collects the digits lowest first, at least one (so 0 gives "0"), pads with zeros up to width,
// then writes them highest first: 0x1A3 at width 2 gives "1A3", and 5 at width 4 gives "0005".
char* formatHexDigits(char* p, unsigned value, int width) {
    char digits[kMaxHexDigits];
    int n = 0;
    do {
        digits[n++] = kHexDigitText[value & 0x0F];
        value >>= 4;
    } while (value != 0);
    for (; width > n; --width) *p++ = '0';
    while (n > 0) *p++ = digits[--n];
    return p;
}

namespace {

using Bytes16 = unsigned char __attribute__((vector_size(16)));

// Sixteen bytes as their 32 "%02X" characters at p, lane-parallel; returns
// partial sums of the bytes.
HexSums formatHex16(char* p, const unsigned char* bytes) {
    Bytes16 value;
    std::memcpy(&value, bytes, sizeof value);
    const Bytes16 high = value >> 4;
    const Bytes16 low = value & 0x0F;
    // A lane compares to all ones where its nibble is above 9, so the 7 between '9' + 1 and 'A' is
    // added only for letters: nibble 12 gives 12 + 48 + 7, which is 'C'.
    const auto digits = [](Bytes16 nibbles) {
        const Bytes16 letter = nibbles > 9;
        return nibbles + '0' + (letter & ('A' - '9' - 1));
    };
    // Interleaves the nibbles so that each byte's high digit comes before its low one; first holds
    // bytes 0 to 7, second bytes 8 to 15.
    const Bytes16 first = digits(
        __builtin_shufflevector(high, low, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
    const Bytes16 second = digits(__builtin_shufflevector(high, low, 8, 24, 9, 25, 10, 26, 11, 27,
                                                          12, 28, 13, 29, 14, 30, 15, 31));
    std::memcpy(p, &first, sizeof first);
    std::memcpy(p + sizeof first, &second, sizeof second);
    using Lanes = unsigned short __attribute__((vector_size(16)));
    // Adds neighbouring bytes into 16-bit lanes (at most 510), then neighbouring lanes into four
    // 32-bit sums of four bytes each.
    const Lanes pairs = reinterpret_cast<Lanes>(value);
    const auto halves = reinterpret_cast<HexSums>((pairs & 0xFF) + (pairs >> 8));
    return (halves & 0xFFFF) + (halves >> 16);
}

} // namespace

char* formatHexBytes(char* p, const unsigned char* bytes, std::size_t n, unsigned& sum) {
    HexSums sums{};
    // Only whole blocks of sixteen take the vector path: 20 bytes give one 32-character block,
    // then four scalar pairs.
    for (; n >= 16; n -= 16, bytes += 16, p += 32) sums += formatHex16(p, bytes);
    sum += total(sums);
    for (; n > 0; --n, ++bytes) {
        sum += *bytes;
        p = formatHex2(p, *bytes);
    }
    return p;
}

char* formatHexPairs(char* p, const char* text, std::size_t n, unsigned& sum) {
    HexSums sums{};
    for (; n >= PairOctet::kPairs; n -= PairOctet::kPairs) {
        const PairOctet octet(text);
        // Letters must be upper case to count as plain. The first octet that is not plain ends the
        // fast path, and it and all later pairs go one by one, lower case coming out upper.
        if (!octet.plain()) break;
        std::memcpy(p, text, 2 * PairOctet::kPairs);
        sums += octet.sums();
        text += 2 * PairOctet::kPairs;
        p += 2 * PairOctet::kPairs;
    }
    sum += total(sums);
    for (; n > 0; --n, text += 2) {
        const auto value = static_cast<unsigned>(hexbyte(text[0], text[1]));
        sum += value;
        p = formatHex2(p, value);
    }
    return p;
}

} // namespace pelrec
