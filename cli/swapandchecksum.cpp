// SPDX-License-Identifier: MIT
#include "cli/swapandchecksum.h"

#include "cli/convertsettings.h"
#include "cli/exits.h"
#include "cli/optionvalues.h"
#include "cli/outputimage.h"
#include "cli/romsizes.h"
#include "formats/hextext.h"
#include "image/imagewrite.h"

#include <algorithm>
#include <vector>

namespace pelrec::cli {
namespace {

// One past the highest 32-bit address, for tests on an exclusive end.
constexpr std::uint64_t kAddressSpace = std::uint64_t{1} << 32;

std::string hex(std::uint64_t value) {
    return hexText(value, 4);
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && sameLetters(text.substr(text.size() - end.size()), end);
}

// The checksum's own bytes as a span; nothing where they pass 0xFFFFFFFF.
std::optional<Span> ownBytes(const ChecksumPlace& place) {
    // Summed in 64 bits so that a place near the top does not wrap: 4 bytes at 0xFFFFFFFE end at
    // 0x100000001, past the limit.
    const std::uint64_t last =
        std::uint64_t{place.at} + static_cast<std::uint64_t>(place.algorithm.bytes()) - 1;
    if (last > 0xFFFFFFFF) return std::nullopt;
    return Span{place.at, static_cast<std::uint32_t>(last)};
}

bool overlap(Span a, Span b) {
    // Inclusive spans overlap when each starts at or before the other's last byte: 0x0-0xF and
    // 0xF-0x10 do.
    return a.first <= b.last && b.first <= a.last;
}

Refusal addressRefusal(const std::string& what) {
    return Refusal{kExitAddress, what};
}

} // namespace

std::optional<Refusal> swapImage(Image& image, int width) {
    swapBytes(image, width);
    return std::nullopt;
}

std::optional<ChecksumAlgorithm> parseChecksumName(std::string_view text, std::string* why) {
    return checksumAlgorithm(text, why);
}

std::optional<ChecksumPlace> parseChecksum(std::string_view text, std::string* why) {
    std::string ignored;
    // A local sink lets every step below write its reason whether or not the caller wants one.
    if (why == nullptr) why = &ignored;
    // The last '@' splits off the address, so the text before it may hold '@' itself.
    const std::size_t at = text.rfind('@');
    if (at == std::string_view::npos) {
        *why = "no @ADDR";
        return std::nullopt;
    }
    const std::optional<std::uint32_t> address = parseAddress(std::string(text.substr(at + 1)));
    if (!address) {
        *why = std::string(text.substr(at + 1)) + " is not an address";
        return std::nullopt;
    }
    ChecksumPlace place;
    place.at = *address;
    std::string_view kind = text.substr(0, at);
    // A range after the last ':' (a CRC's parameters hold ':' too).
    if (const std::size_t colon = kind.rfind(':'); colon != std::string_view::npos) {
        // Only a part that reads as a span is taken as the range; otherwise the colon stays in the
        // name for the catalogue lookup.
        if (const std::optional<Span> covers = parseSpan(std::string(kind.substr(colon + 1)))) {
            place.covers = covers;
            kind = kind.substr(0, colon);
        }
    }
    bool ordered = false;
    // A trailing -le or -be gives the byte order; those three letters are cut before the name is
    // looked up.
    if (endsWith(kind, "-le") || endsWith(kind, "-be")) {
        place.littleEndian = endsWith(kind, "-le");
        ordered = true;
    }
    std::optional<ChecksumAlgorithm> algorithm =
        checksumAlgorithm(ordered ? kind.substr(0, kind.size() - 3) : kind, why);
    // A name that itself ends so ("...-le" is no catalogue name, but be sure).
    if (!algorithm && ordered) {
        // The second lookup's reason is dropped, so why keeps the reason from the first lookup.
        std::string whole;
        algorithm = checksumAlgorithm(kind, &whole);
        if (algorithm) ordered = false;
    }
    if (!algorithm) return std::nullopt;
    place.algorithm = std::move(*algorithm);
    const int bytes = place.algorithm.bytes();
    // A checksum of two or more bytes needs its order named; for one byte the order makes no
    // difference.
    if (!ordered && bytes > 1) {
        *why = std::string(kind) + " is " + std::to_string(bytes) + " bytes: give " +
               std::string(kind) + "-le or " + std::string(kind) + "-be for their order";
        return std::nullopt;
    }
    // One that runs past 0xFFFFFFFF is refused where it is written.
    const std::optional<Span> own = ownBytes(place);
    // Checked only when a range is given and the checksum's own bytes fit below 2^32.
    if (own && place.covers && overlap(*place.covers, *own)) {
        *why = "the range " + hex(place.covers->first) + "-" + hex(place.covers->last) +
               " holds the checksum's own bytes " + hex(own->first) + "-" + hex(own->last);
        return std::nullopt;
    }
    return place;
}

std::string checksumKindNames() {
    std::string names;
    for (const ChecksumListing& l : checksumListing()) {
        if (l.name.find('/') != std::string::npos) break; // the catalogue's CRCs
        names += (names.empty() ? "" : " ") + l.name;
    }
    return names;
}

std::uint64_t checksumOver(const Image& image, const ChecksumAlgorithm& algorithm,
                           std::uint32_t first, std::uint64_t size, unsigned char fill) {
    Checksum checksum(algorithm);
    forEachWindowBlock(image, first, size, fill, [&](const unsigned char* bytes, std::size_t n) {
        checksum.update(bytes, n);
    });
    return checksum.value();
}

std::optional<Refusal> writeChecksum(Image& image, const ChecksumPlace& place, unsigned char fill,
                                     std::optional<std::uint32_t> first, std::uint32_t shift) {
    // Messages show addresses as given, with the shift added back: with shift 0x8000, an image
    // address 0x100 is told as 0x8100.
    const auto own = [shift](std::uint64_t a) { return hex(a + shift); };
    const int n = place.algorithm.bytes();
    // place.at is an address as given; subtracting shift from a smaller value would wrap, so that
    // case is refused first.
    if (place.at < shift)
        return addressRefusal("the checksum's place " + hex(place.at) + " lies below the base " +
                              hex(shift));
    const std::uint32_t at = place.at - shift;
    // A 2-byte checksum at 0xFFFFFFFF ends at 2^32+1, past the address space.
    if (std::uint64_t{at} + static_cast<std::uint64_t>(n) > kAddressSpace)
        return addressRefusal("a checksum at " + own(at) + " runs past 0xFFFFFFFF");
    Span covered{0, 0};
    std::uint64_t size = 0;
    if (place.covers) {
        if (place.covers->first < shift)
            return addressRefusal("the checksum's range " + hex(place.covers->first) + "-" +
                                  hex(place.covers->last) + " lies below the base " + hex(shift));
        // A given range is inclusive: 0x0000-0x0FFF covers 0x1000 bytes.
        covered = {place.covers->first - shift, place.covers->last - shift};
        size = std::uint64_t{covered.last} - covered.first + 1;
    } else {
        const std::optional<Span> e = extent(image);
        // With no range, coverage starts at the binary's first byte, else at the image's lowest
        // byte, else at at itself for an empty image (size 0), and runs up to the checksum's
        // place, not including it.
        covered.first = first ? *first : e ? e->first : at;
        if (at < covered.first)
            return addressRefusal("the checksum's place " + own(at) + " lies below " +
                                  (first ? "the binary's first byte " : "the image's first byte ") +
                                  own(covered.first));
        // With the first byte at 0x100 and the checksum at 0x200, 0x100 bytes are covered.
        size = at - covered.first;
    }
    // An algorithm over words needs a whole number of them: unit 2 over 0x101 bytes is refused.
    if (place.algorithm.unit() > 1 && size % static_cast<std::uint64_t>(place.algorithm.unit()))
        return addressRefusal(place.algorithm.name + " covers whole " +
                              std::to_string(place.algorithm.unit() * 8) + "-bit words; " +
                              own(covered.first) + " up to " + own(covered.first + size) + " is " +
                              std::to_string(size) + " bytes");

    std::optional<Span> occupied;
    // The checksum's place is stepped through one byte at a time; any byte other than fill counts
    // as data, and occupied grows from the first such byte to the last.
    for (WindowReader w(image, at, static_cast<std::uint64_t>(n), fill); !w.done(); w.advance(1)) {
        if (w.data()[0] == fill) continue;
        const auto a = static_cast<std::uint32_t>(w.at());
        if (!occupied) occupied = Span{a, a};
        occupied->last = a;
    }
    if (occupied)
        return Refusal{kExitConflict, own(occupied->first) + "-" + own(occupied->last) +
                                          " already holds data where the checksum goes"};

    // The value is taken before the image is changed, over the bytes the checksum does not cover.
    const std::uint64_t value = checksumOver(image, place.algorithm, covered.first, size, fill);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Little-endian puts the lowest byte first: 0x1234 in two bytes becomes 34 12, and 12 34
        // big-endian.
        const int shiftBits = 8 * (place.littleEndian ? i : n - 1 - i);
        bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> shiftBits);
    }
    // The fill there gives way: cut it out first, so that the checksum is no overlap.
    std::vector<Span> around;
    // around keeps everything but the checksum's bytes; a checksum at 0 has no lower span, and one
    // ending at 2^32 has no upper span.
    if (at > 0) around.push_back({0, at - 1});
    if (std::uint64_t{at} + static_cast<std::uint64_t>(n) < kAddressSpace)
        around.push_back({at + static_cast<std::uint32_t>(n), 0xFFFFFFFF});
    image.crop(around);
    image.put(at, bytes.data(), bytes.size(), {});
    return std::nullopt;
}

int swapAndChecksum(Image& image, const ConvertSettings& s, const std::string& name, Format to,
                    const Placement& placement) {
    const unsigned char fill = s.fillValue();
    if (s.swap) {
        // A binary output holds the fill where a word is partly there.
        if (to == Format::Binary) fillPartWords(image, *s.swap, fill);
        if (const std::optional<Refusal> refused = swapImage(image, *s.swap))
            return tellRefusal(name, *refused);
    }
    if (!s.checksum) return kExitOk;
    std::optional<std::uint32_t> first;
    if (to == Format::Binary) {
        first = binaryFirstOf(s, placement);
        // What the output holds: the ROM named, else 16 MiB at the most.
        const std::uint64_t room = s.rom != 0 ? s.rom : kMaxBinaryBytes;
        // end is exclusive and held in 64 bits, as ownBytes reckons it.
        const std::uint64_t end = std::uint64_t{s.checksum->at} +
                                  static_cast<std::uint64_t>(s.checksum->algorithm.bytes());
        // The binary's first byte, turned back into an address as given, so that it compares with
        // s.checksum->at.
        const std::uint64_t firstOwn = std::uint64_t{*first} + placement.shift;
        // A checksum below firstOwn is left to writeChecksum; with room 0x4000 and firstOwn 0,
        // four bytes at 0x3FFE end at 0x4002 and are refused.
        if (s.checksum->at >= firstOwn && end - firstOwn > room)
            return tellRefusal(
                name, addressRefusal("the checksum at " + hex(s.checksum->at) + " lies past " +
                                     (s.rom != 0 ? "the " + romText(s.rom) + " ROM"
                                                 : std::string("16 MiB, the most a "
                                                               "binary output holds")) +
                                     ", which ends at " + hex(firstOwn + room - 1)));
    }
    // first is set only for a binary output, so another format covers from the image's lowest
    // byte.
    if (const std::optional<Refusal> refused =
            writeChecksum(image, *s.checksum, fill, first, placement.shift))
        return tellRefusal(name, *refused);
    return kExitOk;
}

} // namespace pelrec::cli
