// SPDX-License-Identifier: MIT
// CRCs of any width from 1 to 64 bits, described as the public CRC catalogue
// describes them (width, poly, init, refin, refout, xorout), with every CRC-8,
// CRC-16, CRC-32 and CRC-64 entry of that catalogue by its names.
#ifndef PELREC_IMAGE_CRC_H
#define PELREC_IMAGE_CRC_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pelrec {

struct CrcModel {
    int width = 0; // 1 to 64 bits
    std::uint64_t poly = 0;
    std::uint64_t init = 0;
    bool refin = false;
    bool refout = false;
    std::uint64_t xorout = 0;
};

// A catalogue entry: its name, its other names, its model and the CRC of the
// nine bytes "123456789" that the catalogue gives to check it by.
struct NamedCrc {
    std::string_view name;
    std::array<std::string_view, 6> aliases;
    CrcModel model;
    std::uint64_t check;
};

std::span<const NamedCrc> crcCatalogue();

// The entry called name or one of its aliases, in any case.
const NamedCrc* crcByName(std::string_view name);

// A model given by its parameters, as "crc:width=16,poly=0x1021,init=0xFFFF,
// refin=no,refout=no,xorout=0" (any order; init, refin, refout and xorout
// default to 0 and no); nothing, with why in *why, when it is not one.
std::optional<CrcModel> crcFromParameters(std::string_view text, std::string* why);

// The parameters of a model in the form crcFromParameters reads.
std::string parametersText(const CrcModel& model);

// A CRC computed a byte at a time through a table of 256 entries.
class Crc {
  public:
    explicit Crc(const CrcModel& model);
    void update(const unsigned char* bytes, std::size_t n);
    std::uint64_t value() const;

  private:
    CrcModel model_;
    std::array<std::uint64_t, 256> table_{};
    // Reflected models keep the register right-aligned, the others
    // left-aligned in 64 bits, so that one shift serves every width.
    std::uint64_t register_ = 0;
};

std::uint64_t crcOf(const CrcModel& model, const unsigned char* bytes, std::size_t n);

} // namespace pelrec

#endif
