// SPDX-License-Identifier: MIT
// Hex text both ways: digit pairs decoded as the record readers take them, and
// values and bytes encoded as the record writers print them, each with its
// scalar and its vector path side by side. Nothing here touches a file.
#ifndef PELREC_HEXTEXT_H
#define PELREC_HEXTEXT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace pelrec {

// The digits every writer prints, upper case as "%X" gives them.
inline constexpr char kHexDigitText[] = "0123456789ABCDEF";

// "0x1F": a value as messages write it, in at least digits digits.
std::string hexText(std::uint64_t value, int digits = 1);

// --- Decoding ---------------------------------------------------------------

// Value of one character read as a hex digit. Nothing is validated: a non-digit
// still gives a number ('G' 16, ' ' 9), so a pair can reach 408.
constexpr int hexdigit(char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    return (c >= '0' && c <= '9') ? (c & 0x0F) : (c & 0x0F) + 9;
}

// hexdigit of every character, so that decoding a pair costs two lookups.
struct HexDigitTable {
    unsigned char value[256];
    constexpr HexDigitTable() : value() {
        for (int c = 0; c < 256; ++c)
            value[c] = static_cast<unsigned char>(hexdigit(static_cast<char>(c)));
    }
};
inline constexpr HexDigitTable kHexDigits;

constexpr int hexbyte(char hi, char lo) {
    return 16 * kHexDigits.value[static_cast<unsigned char>(hi)] +
           kHexDigits.value[static_cast<unsigned char>(lo)];
}

// Characters allowed right after a record's start code: ASCII letters and digits.
constexpr bool passesScreening(char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Partial sums of byte values, added up lane by lane over many vectors and
// totalled once: a lane holds few values, so it cannot overflow in any record.
using HexSums = unsigned __attribute__((vector_size(16)));
inline unsigned total(HexSums sums) {
    return sums[0] + sums[1] + sums[2] + sums[3];
}

// Eight digit pairs at once, the fast path for the usual input: when all sixteen
// characters are 0-9 or A-F the pairs decode lane-parallel (one vector register
// where the machine has them) and re-encode as the very characters they were.
// Anything else takes hexbyte.
class PairOctet {
  public:
    static constexpr std::size_t kPairs = 8;

    explicit PairOctet(const char* text) {
        Chars chars;
        std::memcpy(&chars, text, sizeof chars);
        const Chars fromZero = chars - '0';
        const Chars letter = (chars - 'A') < 6;
        const Chars digit = fromZero < 10;
        std::uint64_t halves[2];
        const Chars valid = letter | digit;
        std::memcpy(halves, &valid, sizeof halves);
        plain_ = (halves[0] & halves[1]) == ~std::uint64_t{0};
        // 'A' lies seven past '9' + 1.
        const Lanes digits = reinterpret_cast<Lanes>(fromZero - (letter & 7));
        values_ = ((digits & 0xFF) << 4) + (digits >> 8);
    }

    bool plain() const { return plain_; }
    // The rest hold only for plain() octets.
    HexSums sums() const {
        const HexSums halves = reinterpret_cast<HexSums>(values_);
        return (halves & 0xFFFF) + (halves >> 16);
    }
    void store(unsigned char* dst) const {
        const Bytes bytes = __builtin_convertvector(values_, Bytes);
        std::memcpy(dst, &bytes, sizeof bytes);
    }

  private:
    using Chars = unsigned char __attribute__((vector_size(16)));
    using Lanes = unsigned short __attribute__((vector_size(16)));
    using Bytes = unsigned char __attribute__((vector_size(8)));
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
                  "a lane holds a pair's first character, its high digit, in its lower byte");

    Lanes values_; // the eight pair values
    bool plain_;
};

// Decodes n digit pairs into n bytes, each the low eight bits of its hexbyte.
inline void decodePairs(const char* text, std::size_t n, unsigned char* dst) {
    for (; n >= PairOctet::kPairs; n -= PairOctet::kPairs) {
        const PairOctet octet(text);
        if (!octet.plain()) break;
        octet.store(dst);
        text += 2 * PairOctet::kPairs;
        dst += PairOctet::kPairs;
    }
    for (; n > 0; --n, text += 2) *dst++ = static_cast<unsigned char>(hexbyte(text[0], text[1]));
}

// --- Encoding ---------------------------------------------------------------

// "00" "01" ... "FF", so that a byte is written with one lookup.
struct HexPairTable {
    char text[512];
    constexpr HexPairTable() : text() {
        for (int i = 0; i < 256; ++i) {
            text[2 * i] = kHexDigitText[i >> 4];
            text[2 * i + 1] = kHexDigitText[i & 0x0F];
        }
    }
};
inline constexpr HexPairTable kHexPairs;

// The most characters formatHex writes: all eight digits of an unsigned.
constexpr std::size_t kMaxHexDigits = 8;

// Any value, any width: the slow path of formatHex.
char* formatHexDigits(char* p, unsigned value, int width);

// Writes value at p as printf's "%0<width>X" would (upper case, at least width
// digits, more when the value needs them) and returns the end. Values that fit
// the width, the usual case, go a byte at a time through the pair table.
inline char* formatHex(char* p, unsigned value, int width) {
    if (width % 2 != 0 || width > 8 || (width < 8 && value >> (4 * width) != 0))
        return formatHexDigits(p, value, width);
    for (int shift = 4 * (width - 2); shift >= 0; shift -= 8) {
        std::memcpy(p, kHexPairs.text + 2 * ((value >> shift) & 0xFF), 2);
        p += 2;
    }
    return p;
}

// "%02X", the hot path of every record writer. A value above 255 (a damaged
// input's digit pair) shows all its digits.
inline char* formatHex2(char* p, unsigned value) {
    if (value >= 256) return formatHexDigits(p, value, 2);
    std::memcpy(p, kHexPairs.text + 2 * value, 2);
    return p + 2;
}

// Writes the n bytes at p as "%02X" pairs (2n characters), adds their values to
// sum and returns the end.
char* formatHexBytes(char* p, const unsigned char* bytes, std::size_t n, unsigned& sum);

// Writes the n digit pairs at text as "%02X" of their hexbyte values (three
// digits for a value above 255), adds the values to sum and returns the end.
// Plain pairs are copied as they stand.
char* formatHexPairs(char* p, const char* text, std::size_t n, unsigned& sum);

} // namespace pelrec

#endif
