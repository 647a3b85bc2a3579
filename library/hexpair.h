// Decoding of hex digit pairs and the screening test the record readers share.
#ifndef PELREC_HEXPAIR_H
#define PELREC_HEXPAIR_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pelrec {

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

    // Partial sums of the values, to be added up over many octets and totalled
    // once: a lane holds two values, so it cannot overflow in any real record.
    using Sums = unsigned __attribute__((vector_size(16)));
    static unsigned total(Sums sums) { return sums[0] + sums[1] + sums[2] + sums[3]; }

    bool plain() const { return plain_; }
    // The rest hold only for plain() octets.
    Sums sums() const {
        const Sums halves = reinterpret_cast<Sums>(values_);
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

// Characters allowed right after a record's start code: ASCII letters and digits.
constexpr bool passesScreening(char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace pelrec

#endif
