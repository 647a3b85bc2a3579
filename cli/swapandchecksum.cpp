// SPDX-License-Identifier: MIT
#include "cli/swapandchecksum.h"

#include "cli/convertsettings.h"
#include "cli/exits.h"
#include "cli/optionvalues.h"
#include "formats/hextext.h"

#include <algorithm>
#include <array>

namespace pelrec::cli {
namespace {

std::string hex(std::uint64_t value) {
    return hexText(value, 4);
}

struct KindName {
    ChecksumKind kind;
    std::string_view name;
};
constexpr std::array<KindName, 4> kKindNames{{
    {ChecksumKind::Sum16Le, "sum16-le"},
    {ChecksumKind::Sum16Be, "sum16-be"},
    {ChecksumKind::Crc32Le, "crc32-le"},
    {ChecksumKind::Crc32Be, "crc32-be"},
}};

} // namespace

std::optional<Refusal> swapImage(Image& image, int width) {
    swapBytes(image, width);
    return std::nullopt;
}

std::optional<ChecksumPlace> parseChecksum(std::string_view text) {
    const std::size_t at = text.find('@');
    if (at == std::string_view::npos) return std::nullopt;
    const auto kind = std::find_if(kKindNames.begin(), kKindNames.end(),
                                   [&](const KindName& k) { return k.name == text.substr(0, at); });
    if (kind == kKindNames.end()) return std::nullopt;
    const std::optional<std::uint32_t> address = parseAddress(std::string(text.substr(at + 1)));
    if (!address) return std::nullopt;
    return ChecksumPlace{kind->kind, *address};
}

std::string checksumKindNames() {
    std::string names;
    for (const KindName& k : kKindNames) names += (names.empty() ? "" : " ") + std::string(k.name);
    return names;
}

std::optional<Refusal> writeChecksum(Image& image, ChecksumPlace place, unsigned char fill) {
    const std::optional<Span> e = extent(image);
    const std::uint32_t first = e ? e->first : place.at;
    const std::optional<ChecksumRefusal> refused =
        insertChecksum(image, place.kind, place.at, first, fill);
    if (!refused) return std::nullopt;
    if (refused->occupied)
        return Refusal{kExitConflict, hex(refused->occupied->first) + "-" +
                                          hex(refused->occupied->last) +
                                          " already holds data where the checksum goes"};
    if (place.at < first)
        return Refusal{kExitUsage, "the checksum's place " + hex(place.at) +
                                       " lies below the image's first byte " + hex(first)};
    return Refusal{kExitUsage, "a checksum at " + hex(place.at) + " runs past 0xFFFFFFFF"};
}

int swapAndChecksum(Image& image, const ConvertSettings& s, const std::string& name, Format to) {
    if (s.swap) {
        // A binary output holds the fill where a word is partly there.
        if (to == Format::Binary) fillPartWords(image, *s.swap, s.fill.value_or(0xFF));
        if (const std::optional<Refusal> refused = swapImage(image, *s.swap))
            return tellRefusal(name, *refused);
    }
    if (s.checksum)
        if (const std::optional<Refusal> refused =
                writeChecksum(image, *s.checksum, s.fill.value_or(0xFF)))
            return tellRefusal(name, *refused);
    return kExitOk;
}

} // namespace pelrec::cli
