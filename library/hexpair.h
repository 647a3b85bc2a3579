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

constexpr int hexbyte(char hi, char lo) {
    return 16 * hexdigit(hi) + hexdigit(lo);
}

// Characters allowed right after a record's start code: ASCII letters and digits.
constexpr bool passesScreening(char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace pelrec

#endif
