// SPDX-License-Identifier: MIT
#include "image/crc.h"

#include "formats/formats.h"
#include "formats/hextext.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace pelrec {
namespace {

// All 64 bits set: the init and xorout of several CRC-64 entries, and the mask for width 64.
constexpr std::uint64_t kAll = ~std::uint64_t{0};

// The catalogue's entries of widths 8, 16, 32 and 64, in its order.
constexpr NamedCrc kCatalogue[] = {
    {"CRC-8/AUTOSAR", {}, {8, 0x2F, 0xFF, false, false, 0xFF}, 0xDF},
    {"CRC-8/BLUETOOTH", {}, {8, 0xA7, 0x00, true, true, 0x00}, 0x26},
    {"CRC-8/CDMA2000", {}, {8, 0x9B, 0xFF, false, false, 0x00}, 0xDA},
    {"CRC-8/DARC", {}, {8, 0x39, 0x00, true, true, 0x00}, 0x15},
    {"CRC-8/DVB-S2", {}, {8, 0xD5, 0x00, false, false, 0x00}, 0xBC},
    {"CRC-8/GSM-A", {}, {8, 0x1D, 0x00, false, false, 0x00}, 0x37},
    {"CRC-8/GSM-B", {}, {8, 0x49, 0x00, false, false, 0xFF}, 0x94},
    {"CRC-8/HITAG", {}, {8, 0x1D, 0xFF, false, false, 0x00}, 0xB4},
    {"CRC-8/I-432-1", {"CRC-8/ITU"}, {8, 0x07, 0x00, false, false, 0x55}, 0xA1},
    {"CRC-8/I-CODE", {}, {8, 0x1D, 0xFD, false, false, 0x00}, 0x7E},
    {"CRC-8/LTE", {}, {8, 0x9B, 0x00, false, false, 0x00}, 0xEA},
    {"CRC-8/MAXIM-DOW", {"CRC-8/MAXIM", "DOW-CRC"}, {8, 0x31, 0x00, true, true, 0x00}, 0xA1},
    {"CRC-8/MIFARE-MAD", {}, {8, 0x1D, 0xC7, false, false, 0x00}, 0x99},
    {"CRC-8/NRSC-5", {}, {8, 0x31, 0xFF, false, false, 0x00}, 0xF7},
    {"CRC-8/OPENSAFETY", {}, {8, 0x2F, 0x00, false, false, 0x00}, 0x3E},
    {"CRC-8/ROHC", {}, {8, 0x07, 0xFF, true, true, 0x00}, 0xD0},
    {"CRC-8/SAE-J1850", {}, {8, 0x1D, 0xFF, false, false, 0xFF}, 0x4B},
    {"CRC-8/SMBUS", {"CRC-8"}, {8, 0x07, 0x00, false, false, 0x00}, 0xF4},
    {"CRC-8/TECH-3250", {"CRC-8/AES", "CRC-8/EBU"}, {8, 0x1D, 0xFF, true, true, 0x00}, 0x97},
    {"CRC-8/WCDMA", {}, {8, 0x9B, 0x00, true, true, 0x00}, 0x25},
    {"CRC-16/ARC",
     {"ARC", "CRC-16", "CRC-16/LHA", "CRC-IBM"},
     {16, 0x8005, 0x0000, true, true, 0x0000},
     0xBB3D},
    {"CRC-16/CDMA2000", {}, {16, 0xC867, 0xFFFF, false, false, 0x0000}, 0x4C06},
    {"CRC-16/CMS", {}, {16, 0x8005, 0xFFFF, false, false, 0x0000}, 0xAEE7},
    {"CRC-16/DDS-110", {}, {16, 0x8005, 0x800D, false, false, 0x0000}, 0x9ECF},
    {"CRC-16/DECT-R", {"R-CRC-16"}, {16, 0x0589, 0x0000, false, false, 0x0001}, 0x007E},
    {"CRC-16/DECT-X", {"X-CRC-16"}, {16, 0x0589, 0x0000, false, false, 0x0000}, 0x007F},
    {"CRC-16/DNP", {}, {16, 0x3D65, 0x0000, true, true, 0xFFFF}, 0xEA82},
    {"CRC-16/EN-13757", {}, {16, 0x3D65, 0x0000, false, false, 0xFFFF}, 0xC2B7},
    {"CRC-16/GENIBUS",
     {"CRC-16/DARC", "CRC-16/EPC", "CRC-16/EPC-C1G2", "CRC-16/I-CODE"},
     {16, 0x1021, 0xFFFF, false, false, 0xFFFF},
     0xD64E},
    {"CRC-16/GSM", {}, {16, 0x1021, 0x0000, false, false, 0xFFFF}, 0xCE3C},
    {"CRC-16/IBM-3740",
     {"CRC-16/AUTOSAR", "CRC-16/CCITT-FALSE"},
     {16, 0x1021, 0xFFFF, false, false, 0x0000},
     0x29B1},
    {"CRC-16/IBM-SDLC",
     {"CRC-16/ISO-HDLC", "CRC-16/ISO-IEC-14443-3-B", "CRC-16/X-25", "CRC-B", "X-25"},
     {16, 0x1021, 0xFFFF, true, true, 0xFFFF},
     0x906E},
    {"CRC-16/ISO-IEC-14443-3-A", {"CRC-A"}, {16, 0x1021, 0xC6C6, true, true, 0x0000}, 0xBF05},
    {"CRC-16/KERMIT",
     {"CRC-16/BLUETOOTH", "CRC-16/CCITT", "CRC-16/CCITT-TRUE", "CRC-16/V-41-LSB", "CRC-CCITT",
      "KERMIT"},
     {16, 0x1021, 0x0000, true, true, 0x0000},
     0x2189},
    {"CRC-16/LJ1200", {}, {16, 0x6F63, 0x0000, false, false, 0x0000}, 0xBDF4},
    {"CRC-16/M17", {}, {16, 0x5935, 0xFFFF, false, false, 0x0000}, 0x772B},
    {"CRC-16/MAXIM-DOW", {"CRC-16/MAXIM"}, {16, 0x8005, 0x0000, true, true, 0xFFFF}, 0x44C2},
    {"CRC-16/MCRF4XX", {}, {16, 0x1021, 0xFFFF, true, true, 0x0000}, 0x6F91},
    {"CRC-16/MODBUS", {"MODBUS"}, {16, 0x8005, 0xFFFF, true, true, 0x0000}, 0x4B37},
    {"CRC-16/NRSC-5", {}, {16, 0x080B, 0xFFFF, true, true, 0x0000}, 0xA066},
    {"CRC-16/OPENSAFETY-A", {}, {16, 0x5935, 0x0000, false, false, 0x0000}, 0x5D38},
    {"CRC-16/OPENSAFETY-B", {}, {16, 0x755B, 0x0000, false, false, 0x0000}, 0x20FE},
    {"CRC-16/PROFIBUS", {"CRC-16/IEC-61158-2"}, {16, 0x1DCF, 0xFFFF, false, false, 0xFFFF}, 0xA819},
    {"CRC-16/RIELLO", {}, {16, 0x1021, 0xB2AA, true, true, 0x0000}, 0x63D0},
    {"CRC-16/SPI-FUJITSU",
     {"CRC-16/AUG-CCITT"},
     {16, 0x1021, 0x1D0F, false, false, 0x0000},
     0xE5CC},
    {"CRC-16/T10-DIF", {}, {16, 0x8BB7, 0x0000, false, false, 0x0000}, 0xD0DB},
    {"CRC-16/TELEDISK", {}, {16, 0xA097, 0x0000, false, false, 0x0000}, 0x0FB3},
    {"CRC-16/TMS37157", {}, {16, 0x1021, 0x89EC, true, true, 0x0000}, 0x26B1},
    {"CRC-16/UMTS",
     {"CRC-16/BUYPASS", "CRC-16/VERIFONE"},
     {16, 0x8005, 0x0000, false, false, 0x0000},
     0xFEE8},
    {"CRC-16/USB", {}, {16, 0x8005, 0xFFFF, true, true, 0xFFFF}, 0xB4C8},
    {"CRC-16/XMODEM",
     {"CRC-16/ACORN", "CRC-16/LTE", "CRC-16/V-41-MSB", "XMODEM", "ZMODEM"},
     {16, 0x1021, 0x0000, false, false, 0x0000},
     0x31C3},
    {"CRC-32/AIXM", {"CRC-32Q"}, {32, 0x814141AB, 0, false, false, 0}, 0x3010BF7F},
    {"CRC-32/AUTOSAR", {}, {32, 0xF4ACFB13, 0xFFFFFFFF, true, true, 0xFFFFFFFF}, 0x1697D06A},
    {"CRC-32/BASE91-D",
     {"CRC-32D"},
     {32, 0xA833982B, 0xFFFFFFFF, true, true, 0xFFFFFFFF},
     0x87315576},
    {"CRC-32/BZIP2",
     {"CRC-32/AAL5", "CRC-32/DECT-B", "B-CRC-32"},
     {32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0xFFFFFFFF},
     0xFC891918},
    {"CRC-32/CD-ROM-EDC", {}, {32, 0x8001801B, 0, true, true, 0}, 0x6EC2EDC4},
    {"CRC-32/CKSUM",
     {"CKSUM", "CRC-32/POSIX"},
     {32, 0x04C11DB7, 0, false, false, 0xFFFFFFFF},
     0x765E7680},
    {"CRC-32/ISCSI",
     {"CRC-32/BASE91-C", "CRC-32/CASTAGNOLI", "CRC-32/INTERLAKEN", "CRC-32C", "CRC-32/NVME"},
     {32, 0x1EDC6F41, 0xFFFFFFFF, true, true, 0xFFFFFFFF},
     0xE3069283},
    {"CRC-32/ISO-HDLC",
     {"CRC-32", "CRC-32/ADCCP", "CRC-32/V-42", "CRC-32/XZ", "PKZIP"},
     {32, 0x04C11DB7, 0xFFFFFFFF, true, true, 0xFFFFFFFF},
     0xCBF43926},
    {"CRC-32/JAMCRC", {"JAMCRC"}, {32, 0x04C11DB7, 0xFFFFFFFF, true, true, 0}, 0x340BC6D9},
    {"CRC-32/MEF", {}, {32, 0x741B8CD7, 0xFFFFFFFF, true, true, 0}, 0xD2C22F51},
    {"CRC-32/MPEG-2", {}, {32, 0x04C11DB7, 0xFFFFFFFF, false, false, 0}, 0x0376E6E7},
    {"CRC-32/XFER", {"XFER"}, {32, 0x000000AF, 0, false, false, 0}, 0xBD0BE338},
    {"CRC-64/ECMA-182",
     {"CRC-64"},
     {64, 0x42F0E1EBA9EA3693, 0, false, false, 0},
     0x6C40DF5F0B497347},
    {"CRC-64/GO-ISO", {}, {64, 0x000000000000001B, kAll, true, true, kAll}, 0xB90956C775A41001},
    {"CRC-64/MS", {}, {64, 0x259C84CBA6426349, kAll, true, true, 0}, 0x75D4B74F024ECEEA},
    {"CRC-64/NVME", {}, {64, 0xAD93D23594C93659, kAll, true, true, kAll}, 0xAE8B14860A799888},
    {"CRC-64/REDIS", {}, {64, 0xAD93D23594C935A9, 0, true, true, 0}, 0xE9C6D914C4B8D9CA},
    {"CRC-64/WE", {}, {64, 0x42F0E1EBA9EA3693, kAll, false, false, kAll}, 0x62EC59E3F1A4F00A},
    {"CRC-64/XZ",
     {"CRC-64/GO-ECMA"},
     {64, 0x42F0E1EBA9EA3693, kAll, true, true, kAll},
     0x995DC9BBDF1939FA},
};

// Width 64 is the one case that cannot be shifted, since shifting a 64-bit value by 64 is
// undefined; width 16 gives 0xFFFF. Callers pass widths of 1 to 64.
std::uint64_t mask(int width) {
    return width == 64 ? kAll : (std::uint64_t{1} << width) - 1;
}

// Reverses the low width bits and drops the rest: each step moves value's lowest bit onto out's
// low end, so reflect(0b0011, 4) gives 0b1100 and reflect(0x01, 8) gives 0x80.
std::uint64_t reflect(std::uint64_t value, int width) {
    std::uint64_t out = 0;
    for (int i = 0; i < width; ++i, value >>= 1) out = (out << 1) | (value & 1);
    return out;
}

// Decimal, or hexadecimal after 0x or 0X, and the whole text must be the number: "0x1F" gives 31,
// while "0x" alone has no digits after the prefix, is read as decimal and fails at the x. A sign,
// spaces or a value past 64 bits also give nothing.
std::optional<std::uint64_t> numberIn(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Words are compared with sameLetters; the digits 1 and 0 must match exactly.
std::optional<bool> yesNoIn(std::string_view text) {
    if (sameLetters(text, "yes") || sameLetters(text, "true") || text == "1") return true;
    if (sameLetters(text, "no") || sameLetters(text, "false") || text == "0") return false;
    return std::nullopt;
}

} // namespace

std::span<const NamedCrc> crcCatalogue() {
    return kCatalogue;
}

// A linear search in table order, the name before the aliases of each entry, so the first entry
// that matches wins. Empty alias slots only pad the fixed array of six and are skipped.
const NamedCrc* crcByName(std::string_view name) {
    for (const NamedCrc& entry : kCatalogue) {
        if (sameLetters(entry.name, name)) return &entry;
        for (const std::string_view alias : entry.aliases)
            if (!alias.empty() && sameLetters(alias, name)) return &entry;
    }
    return nullptr;
}

// Reads comma-separated NAME=VALUE items after the crc: prefix, in any order; a key given twice
// keeps its last value. width and poly are required, the rest keep CrcModel's zero defaults, so
// "crc:width=16,poly=0x1021,init=0xFFFF" yields CRC-16/IBM-3740's model. A trailing comma ends the
// text cleanly, but an empty item between two commas has no = and fails.
std::optional<CrcModel> crcFromParameters(std::string_view text, std::string* why) {
    const auto fail = [&](std::string reason) -> std::optional<CrcModel> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    if (text.size() < 4 || !sameLetters(text.substr(0, 4), "crc:"))
        return fail("parameters start with crc:");
    text.remove_prefix(4);
    CrcModel model;
    bool polyGiven = false;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        // With no comma left, the item is the rest of the text and text becomes empty, ending the
        // loop.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const std::size_t equals = item.find('=');
        if (equals == std::string_view::npos)
            return fail("\"" + std::string(item) + "\" is not NAME=VALUE");
        const std::string_view key = item.substr(0, equals);
        const std::string_view value = item.substr(equals + 1);
        if (sameLetters(key, "refin") || sameLetters(key, "refout")) {
            const std::optional<bool> yes = yesNoIn(value);
            if (!yes)
                return fail(std::string(key) + " is yes or no, not \"" + std::string(value) + "\"");
            (sameLetters(key, "refin") ? model.refin : model.refout) = *yes;
            continue;
        }
        // Every other key takes a number, so an unknown key whose value is not a number is
        // reported as a bad number rather than as an unknown key.
        const std::optional<std::uint64_t> number = numberIn(value);
        if (!number)
            return fail(std::string(key) + " is a number, not \"" + std::string(value) + "\"");
        if (sameLetters(key, "width")) {
            // Checked before the cast, so a huge value cannot wrap into range.
            if (*number < 1 || *number > 64) return fail("width is 1 to 64 bits");
            model.width = static_cast<int>(*number);
        } else if (sameLetters(key, "poly")) {
            model.poly = *number;
            polyGiven = true;
        } else if (sameLetters(key, "init")) {
            model.init = *number;
        } else if (sameLetters(key, "xorout")) {
            model.xorout = *number;
        } else {
            return fail("no parameter " + std::string(key) +
                        " (width, poly, init, refin, refout, xorout)");
        }
    }
    // An explicit width=0 is refused above, so width 0 here means width was never given.
    if (model.width == 0 || !polyGiven) return fail("width and poly must be given");
    const std::uint64_t m = mask(model.width);
    // The implied top term is left out of poly: for width 8, poly=0x107 fails, since 0x100 lies
    // outside the mask 0xFF.
    if ((model.poly & ~m) || (model.init & ~m) || (model.xorout & ~m))
        return fail("poly, init and xorout must fit in " + std::to_string(model.width) + " bits");
    if ((model.poly & 1) == 0) return fail("poly must be odd: its lowest term is 1");
    return model;
}

// Writes every key, with refin and refout as yes or no, which yesNoIn accepts; the numbers come
// from hexText.
std::string parametersText(const CrcModel& model) {
    return "crc:width=" + std::to_string(model.width) + ",poly=" + hexText(model.poly) +
           ",init=" + hexText(model.init) + ",refin=" + (model.refin ? "yes" : "no") +
           ",refout=" + (model.refout ? "yes" : "no") + ",xorout=" + hexText(model.xorout);
}

// Entry i of the table is what remains after byte i alone runs through eight shift-and-divide
// steps, so update() handles a byte per lookup. A reflected model shifts right with the reflected
// poly and keeps the register in the low width bits; the other shifts left with poly moved to the
// top, so bit 63 is its top bit at any width: width 16, poly 0x1021 becomes 0x1021 << 48. width
// must be 1 to 64, or the shift by 64 - width is undefined.
Crc::Crc(const CrcModel& model) : model_(model) {
    const int w = model.width;
    if (model.refin) {
        const std::uint64_t poly = reflect(model.poly, w);
        for (std::size_t i = 0; i < 256; ++i) {
            std::uint64_t r = i;
            for (int bit = 0; bit < 8; ++bit) r = (r & 1) ? (r >> 1) ^ poly : r >> 1;
            table_[i] = r;
        }
        // The register holds its bits reversed, so init is reflected to match: CRC-16/RIELLO's
        // 0xB2AA starts the register as 0x554D.
        register_ = reflect(model.init, w);
    } else {
        const std::uint64_t poly = model.poly << (64 - w);
        for (std::size_t i = 0; i < 256; ++i) {
            std::uint64_t r = std::uint64_t{i} << 56;
            for (int bit = 0; bit < 8; ++bit) r = (r >> 63) ? (r << 1) ^ poly : r << 1;
            table_[i] = r;
        }
        // init is left-aligned like the poly: init 0xFFFF at width 16 becomes 0xFFFF000000000000.
        register_ = model.init << (64 - w);
    }
}

// Reads register_ once and stores it once, so repeated calls continue one CRC. Reflected, the
// register's low byte meets the input byte and the rest shifts right; otherwise its top byte, bits
// 56 to 63, meets it and the rest shifts left. The cast to uint8_t keeps just the 8 index bits.
void Crc::update(const unsigned char* bytes, std::size_t n) {
    std::uint64_t r = register_;
    if (model_.refin) {
        for (std::size_t i = 0; i < n; ++i)
            r = table_[static_cast<std::uint8_t>(r ^ bytes[i])] ^ (r >> 8);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            r = table_[static_cast<std::uint8_t>((r >> 56) ^ bytes[i])] ^ (r << 8);
    }
    register_ = r;
}

// Brings the register back to width bits without changing it: a left-aligned one shifts down by 64
// - width, a right-aligned one is already there. When refout differs from refin the bits are
// reversed once more, then xorout is applied and the result masked. CRC-32/JAMCRC and
// CRC-32/ISO-HDLC differ only in xorout, so their check values 0x340BC6D9 and 0xCBF43926 are each
// other XOR 0xFFFFFFFF.
std::uint64_t Crc::value() const {
    const int w = model_.width;
    std::uint64_t crc = model_.refin ? register_ : register_ >> (64 - w);
    if (model_.refin != model_.refout) crc = reflect(crc, w);
    return (crc ^ model_.xorout) & mask(w);
}

// A one-shot CRC; checksumListing uses it for zlib's CRC-32 row.
std::uint64_t crcOf(const CrcModel& model, const unsigned char* bytes, std::size_t n) {
    Crc crc(model);
    crc.update(bytes, n);
    return crc.value();
}

} // namespace pelrec
