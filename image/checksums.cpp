// SPDX-License-Identifier: MIT
#include "image/checksums.h"

#include "formats/formats.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>

namespace pelrec {
namespace {

using Kind = ChecksumAlgorithm::Kind;

// One row per algorithm that needs no CRC model: the name checksumAlgorithm matches, its kind, the
// width value() masks to, and the text checksumListing shows.
struct SimpleKind {
    std::string_view name;
    Kind kind;
    int bits;
    std::string_view description;
};

constexpr SimpleKind kSimpleKinds[] = {
    {"sum8", Kind::Sum, 8, "the bytes added, modulo 256"},
    {"sum16", Kind::Sum, 16, "the bytes added, modulo 65536"},
    {"sum32", Kind::Sum, 32, "the bytes added, modulo 2^32"},
    {"sum8-neg", Kind::NegatedSum, 8, "sum8 negated: what makes the sum 0"},
    {"sum16-neg", Kind::NegatedSum, 16, "sum16 negated: what makes the sum 0"},
    {"sum32-neg", Kind::NegatedSum, 32, "sum32 negated: what makes the sum 0"},
    {"adler32", Kind::Adler32, 32, "zlib's Adler-32"},
};

// zlib's CRC-32 under the name the command has always given it.
constexpr std::string_view kZlibCrc = "crc32";
// Resolved as a WordCrc over CRC-32/MPEG-2, so its input is taken in whole 4-byte words.
constexpr std::string_view kStm32 = "stm32-crc";

// Widths of 64 or more give all ones without shifting, since shifting a 64-bit value by 64 is
// undefined; 16 gives 0xFFFF.
std::uint64_t mask(int bits) {
    return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
}

ChecksumAlgorithm crcAlgorithm(std::string name, const CrcModel& model, Kind kind = Kind::Crc) {
    ChecksumAlgorithm a;
    a.kind = kind;
    a.name = std::move(name);
    a.bits = model.width;
    a.crc = model;
    return a;
}

// The catalogue in crc.cpp holds this entry and CRC-32/MPEG-2, and both lookups depend on that.
const CrcModel& isoHdlc() {
    return crcByName("CRC-32/ISO-HDLC")->model;
}

const CrcModel& mpeg2() {
    return crcByName("CRC-32/MPEG-2")->model;
}

} // namespace

// Tried in order: fixed kinds, the zlib and STM32 names, catalogue names and aliases, then the
// crc: form, and the first match wins. The name kept is the table's spelling, the catalogue's
// name, or, for the crc: form, the user's own text.
std::optional<ChecksumAlgorithm> checksumAlgorithm(std::string_view name, std::string* why) {
    for (const SimpleKind& k : kSimpleKinds) {
        if (!sameLetters(name, k.name)) continue;
        ChecksumAlgorithm a;
        a.kind = k.kind;
        a.name = std::string(k.name);
        a.bits = k.bits;
        return a;
    }
    if (sameLetters(name, kZlibCrc)) return crcAlgorithm(std::string(kZlibCrc), isoHdlc());
    if (sameLetters(name, kStm32)) return crcAlgorithm(std::string(kStm32), mpeg2(), Kind::WordCrc);
    if (const NamedCrc* entry = crcByName(name))
        return crcAlgorithm(std::string(entry->name), entry->model);
    // Only the prefix is checked here; crcFromParameters checks it again and puts its first
    // complaint in why.
    if (name.size() >= 4 && sameLetters(name.substr(0, 4), "crc:")) {
        const std::optional<CrcModel> model = crcFromParameters(name, why);
        if (!model) return std::nullopt;
        return crcAlgorithm(std::string(name), *model);
    }
    if (why) *why = "no checksum is called " + std::string(name);
    return std::nullopt;
}

std::vector<ChecksumListing> checksumListing() {
    // Ten bytes with the terminating NUL; each use passes 9 or 8, so the NUL is never summed.
    static const unsigned char kCheck[] = "123456789";
    std::vector<ChecksumListing> list;
    for (const SimpleKind& k : kSimpleKinds) {
        const ChecksumAlgorithm a = *checksumAlgorithm(k.name, nullptr);
        list.push_back({std::string(k.name),
                        std::string(k.description),
                        {},
                        checksumOf(a, kCheck, 9),
                        "123456789"});
    }
    list.push_back({std::string(kZlibCrc),
                    "zlib's CRC-32, which is CRC-32/ISO-HDLC",
                    {},
                    crcOf(isoHdlc(), kCheck, 9),
                    "123456789"});
    // The STM32 row covers eight digits, as a WordCrc leaves a trailing part word out.
    const ChecksumAlgorithm stm32 = *checksumAlgorithm(kStm32, nullptr);
    list.push_back({std::string(kStm32),
                    "the STM32 CRC unit's default: CRC-32/MPEG-2 over 32-bit little-endian words",
                    {},
                    checksumOf(stm32, kCheck, 8),
                    "12345678"});
    // Catalogue rows take their stored check value rather than computing one.
    for (const NamedCrc& entry : crcCatalogue()) {
        ChecksumListing l{
            std::string(entry.name), parametersText(entry.model), {}, entry.check, "123456789"};
        for (const std::string_view alias : entry.aliases)
            if (!alias.empty()) l.aliases.emplace_back(alias);
        list.push_back(std::move(l));
    }
    return list;
}

// Crc has no default constructor, so crc_ is built for every kind; the other kinds get the zlib
// model and never use it.
Checksum::Checksum(const ChecksumAlgorithm& algorithm)
    : algorithm_(algorithm),
      crc_(algorithm.kind == Kind::Crc || algorithm.kind == Kind::WordCrc ? algorithm.crc
                                                                          : isoHdlc()) {}

void Checksum::update(const unsigned char* bytes, std::size_t n) {
    switch (algorithm_.kind) {
    case Kind::Sum:
    case Kind::NegatedSum:
        // The sum grows in 64 bits and is cut to its width only in value().
        for (std::size_t i = 0; i < n; ++i) sum_ += bytes[i];
        break;
    case Kind::Adler32:
        while (n != 0) {
            // zlib's adler32 takes a uInt length, so the input goes in pieces of at most 2^30
            // bytes.
            const auto step = static_cast<uInt>(std::min<std::size_t>(n, 1u << 30));
            adler_ = adler32(adler_, bytes, step);
            bytes += step;
            n -= step;
        }
        break;
    case Kind::Crc:
        crc_.update(bytes, n);
        break;
    case Kind::WordCrc:
        // Bytes gather in word_ across calls, and each full word is fed reversed, so "1234"
        // reaches the CRC as "4321"; up to three leftover bytes wait for the next call and are not
        // in value().
        for (std::size_t i = 0; i < n; ++i) {
            word_[inWord_++] = bytes[i];
            if (inWord_ < 4) continue;
            const unsigned char highFirst[4] = {word_[3], word_[2], word_[1], word_[0]};
            crc_.update(highFirst, 4);
            inWord_ = 0;
        }
        break;
    }
}

std::uint64_t Checksum::value() const {
    const std::uint64_t m = mask(algorithm_.bits);
    switch (algorithm_.kind) {
    case Kind::Sum:
        return sum_ & m;
    case Kind::NegatedSum:
        // Two's complement: bytes 0x01 and 0x02 sum to 3, whose 8-bit negation 0xFD brings the sum
        // to 0 modulo 256.
        return (~sum_ + 1) & m;
    case Kind::Adler32:
        return adler_ & m;
    case Kind::Crc:
    case Kind::WordCrc:
        break;
    }
    return crc_.value();
}

std::uint64_t checksumOf(const ChecksumAlgorithm& algorithm, const unsigned char* bytes,
                         std::size_t n) {
    Checksum checksum(algorithm);
    checksum.update(bytes, n);
    return checksum.value();
}

} // namespace pelrec
