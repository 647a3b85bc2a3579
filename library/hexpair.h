// Decoding of hex digit pairs and the screening test the record readers share.
#ifndef PELREC_HEXPAIR_H
#define PELREC_HEXPAIR_H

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

// Characters allowed right after a record's start code: ASCII letters and digits.
constexpr bool passesScreening(char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace pelrec

#endif
