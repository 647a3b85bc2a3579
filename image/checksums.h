// SPDX-License-Identifier: MIT
// Every checksum a device or a boot loader checks, by one name each: byte sums
// (and their negations, two's complement, as programmers show them), zlib's
// Adler-32 and CRC-32, the STM32 CRC unit's default mode, each CRC of the
// catalogue by its names, and any other CRC by its parameters.
#ifndef PELREC_IMAGE_CHECKSUMS_H
#define PELREC_IMAGE_CHECKSUMS_H

#include "image/crc.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelrec {

struct ChecksumAlgorithm {
    enum class Kind { Sum, NegatedSum, Adler32, Crc, WordCrc };
    Kind kind = Kind::Sum;
    std::string name; // as the user gave it, or the catalogue's name
    int bits = 8;     // the value's width
    CrcModel crc;     // Crc and WordCrc
    // WordCrc: the CRC of 32-bit little-endian words, each fed high byte first
    // (as the STM32 CRC unit takes words from memory); the bytes it covers must
    // be whole words.
    int unit() const { return kind == Kind::WordCrc ? 4 : 1; }
    int bytes() const { return (bits + 7) / 8; }
};

// The algorithm of a name: "sum8", "sum16-neg", "adler32", "crc32",
// "stm32-crc", a catalogue name or alias in any case ("CRC-16/MODBUS"), or
// "crc:width=...,poly=..."; nothing, with why, for any other.
std::optional<ChecksumAlgorithm> checksumAlgorithm(std::string_view name, std::string* why);

// One line a kind for a listing: its name, what it is and its check value.
struct ChecksumListing {
    std::string name;
    std::string description; // "the bytes added, modulo 256", or a CRC's parameters
    std::vector<std::string> aliases;
    std::uint64_t check;   // over "123456789", or for unit 4 over "12345678"
    std::string checkOver; // the text the check value is of
};
std::vector<ChecksumListing> checksumListing();

class Checksum {
  public:
    explicit Checksum(const ChecksumAlgorithm& algorithm);
    void update(const unsigned char* bytes, std::size_t n);
    std::uint64_t value() const;

  private:
    ChecksumAlgorithm algorithm_;
    std::uint64_t sum_ = 0;
    unsigned long adler_ = 1; // zlib's Adler-32 of nothing
    Crc crc_;
    unsigned char word_[4] = {};
    std::size_t inWord_ = 0;
};

std::uint64_t checksumOf(const ChecksumAlgorithm& algorithm, const unsigned char* bytes,
                         std::size_t n);

} // namespace pelrec

#endif
