// SPDX-License-Identifier: MIT
// The command's words from outside: --base, --rom and --checksum texts, names of standard
// streams and descriptors, file names as messages and JSON print them. Each
// parser takes only what it says it takes, and every printed name is safe.
#include "cli/json.h"
#include "cli/messages.h"
#include "cli/optionvalues.h"
#include "cli/romsizes.h"
#include "cli/standardstreams.h"
#include "cli/swapandchecksum.h"
#include "harness.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <string>

using namespace pelrec;
using namespace pelrec::fuzzing;

namespace {

bool allOf(const std::string& text, std::size_t from, int (*is)(int)) {
    return text.size() > from &&
           std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                       [is](char c) { return is(static_cast<unsigned char>(c)) != 0; });
}

void checkAddress(const std::string& text) {
    const std::optional<std::uint32_t> value = cli::parseAddress(text);
    if (!value) return;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] | 0x20) == 'x';
    require(hex ? allOf(text, 2, std::isxdigit) : allOf(text, 0, std::isdigit),
            "an address with more than digits");
    require(cli::parseAddress(std::to_string(*value)) == value, "an address does not round trip");
}

void checkRom(const std::string& text) {
    const std::uint32_t bytes = cli::parseRom(text);
    require(bytes == 0 ||
                std::any_of(std::begin(cli::kCommandRoms), std::end(cli::kCommandRoms),
                            [bytes](const cli::CommandRom& rom) { return rom.bytes == bytes; }),
            "a ROM size that is not listed");
}

void checkChecksum(const std::string& text) {
    const std::optional<cli::ChecksumPlace> place = cli::parseChecksum(text);
    if (!place) return;
    const std::size_t at = text.find('@');
    require(cli::parseAddress(text.substr(at + 1)) == place->at, "a checksum's place misread");
    const std::string kind = text.substr(0, at);
    require(cli::parseChecksum(kind + "@" + std::to_string(place->at))->kind == place->kind,
            "a checksum's kind does not round trip");
    const std::string names = " " + cli::checksumKindNames() + " ";
    require(names.find(" " + kind + " ") != std::string::npos,
            "a checksum kind that is not listed");
}

// --crop's FIRST-LAST: two addresses in order, and nothing else.
void checkSpan(const std::string& text) {
    const std::optional<Span> span = cli::parseSpan(text);
    if (!span) return;
    require(span->first <= span->last, "a span backwards");
    const std::size_t dash = text.find('-');
    require(cli::parseAddress(text.substr(0, dash)) == span->first &&
                cli::parseAddress(text.substr(dash + 1)) == span->last,
            "a span of other addresses");
}

// merge's NAME@ADDR: the name and the address give the word back.
void checkPlaced(const std::string& text) {
    const cli::PlacedInput placed = cli::parsePlacedInput(text);
    if (!placed.at) {
        require(placed.path == text, "a name cut without an address");
        return;
    }
    require(!placed.path.empty() && text.compare(0, placed.path.size(), placed.path) == 0 &&
                text[placed.path.size()] == '@' &&
                cli::parseAddress(text.substr(placed.path.size() + 1)) == placed.at,
            "a placed input that is not NAME@ADDR");
}

void checkDescriptor(const std::string& text) {
    const std::optional<int> fd = descriptorOf(text);
    if (!fd) return;
    const bool standard = text == "/dev/stdin" || text == "/dev/stdout" || text == "/dev/stderr";
    const bool numbered = (text.rfind("/dev/fd/", 0) == 0 && allOf(text, 8, std::isdigit)) ||
                          (text.rfind("/proc/self/fd/", 0) == 0 && allOf(text, 14, std::isdigit));
    require(*fd >= 0 && (standard || numbered), "a descriptor of another name");
}

void checkNames(const std::string& text) {
    const std::string shown = cli::escaped(text);
    require(std::none_of(shown.begin(), shown.end(),
                         [](char c) {
                             const auto byte = static_cast<unsigned char>(c);
                             return byte < 0x20 || byte == 0x7F;
                         }),
            "a control character in a printed name");
    const nlohmann::json parsed = nlohmann::json::parse(cli::jsonString(text), nullptr, false);
    require(parsed.is_string(), "a name that is not a JSON string");
    bool utf8 = true;
    try {
        static_cast<void>(nlohmann::json(text).dump());
    } catch (const nlohmann::json::type_error&) {
        utf8 = false;
    }
    require(!utf8 || parsed.get<std::string>() == text, "a UTF-8 name changed in JSON");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkAddress(text);
    checkRom(text);
    checkChecksum(text);
    checkSpan(text);
    checkPlaced(text);
    checkDescriptor(text);
    checkNames(text);
    return 0;
}
