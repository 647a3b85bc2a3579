// SPDX-License-Identifier: MIT
// The command's words from outside: numbers as every numeric option and
// @ADDR read them, --rom, --checksum (KIND@ADDR, and info's NAME) and --c-name
// texts, names of standard streams and descriptors, file names as messages and
// JSON print them, and whole command lines through the options' parser. Each
// parser takes only what it says it takes, and every printed name is safe.
#include "cli/flash.h"
#include "cli/json.h"
#include "cli/messages.h"
#include "cli/optionvalues.h"
#include "cli/romsizes.h"
#include "cli/standardstreams.h"
#include "cli/swapandchecksum.h"
#include "cli/verbs/sharedoptions.h"
#include "harness.h"
#include "image/carray.h"

#include <CLI/CLI.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

using namespace pelrec;
using namespace pelrec::fuzzing;

namespace {

bool allOf(const std::string& text, std::size_t from, int (*is)(int)) {
    return text.size() > from &&
           std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                       [is](char c) { return is(static_cast<unsigned char>(c)) != 0; });
}

// The radix a number's text names by its prefix, and where its digits start.
unsigned radixOf(const std::string& text, std::size_t& digits) {
    digits = 2;
    if (text.size() > 2 && text[0] == '0') {
        if ((text[1] | 0x20) == 'x') return 16;
        if ((text[1] | 0x20) == 'b') return 2;
        if ((text[1] | 0x20) == 'o') return 8;
    }
    digits = 0;
    return 10;
}

const cli::NumberRange* const kRanges[] = {
    &cli::kAddressRange, &cli::kByteRange,      &cli::kRecordBytesRange, &cli::kSwapRange,
    &cli::kLanesRange,   &cli::kLaneWidthRange, &cli::kWriteSizeRange};

// Every range's reading of the text: a value of the range that the digits
// give in the radix the prefix names (a leading zero is decimal), and that its
// decimal and hex texts give again; else a message that begins with the text
// as typed and says one of the two things it may say.
void checkNumber(const std::string& text) {
    for (const cli::NumberRange* range : kRanges) {
        const cli::NumberRead read = cli::readNumber(text, *range);
        require(read.value.has_value() == read.wrong.empty(), "a number both read and refused");
        if (!read.value) {
            const std::string typed = cli::escaped(text);
            // An address too large is echoed in hex too: "4294967296 (0x100000000)".
            const std::string tail = std::string(" is out of range: ") + range->told;
            const bool endsSo =
                read.wrong.size() >= tail.size() &&
                read.wrong.compare(read.wrong.size() - tail.size(), tail.size(), tail) == 0;
            const std::string head =
                endsSo ? read.wrong.substr(0, read.wrong.size() - tail.size()) : "";
            const bool outOfRange =
                endsSo &&
                (head == typed || (range == &cli::kAddressRange &&
                                   head.rfind(typed + " (0x", 0) == 0 && head.back() == ')'));
            const std::string notANumberPrefix = typed + " is not a number: ";
            const bool notANumber =
                read.wrong.compare(0, notANumberPrefix.size(), notANumberPrefix) == 0;
            require(outOfRange || notANumber || (text.empty() && !read.wrong.empty()),
                    "a number refused in other words");
            continue;
        }
        std::size_t digits = 0;
        const unsigned radix = radixOf(text, digits);
        require(range->holds(*read.value), "a number out of its range");
        unsigned long long value = 0;
        for (std::size_t i = digits; i < text.size(); ++i) {
            const int digit = std::isdigit(static_cast<unsigned char>(text[i]))
                                  ? text[i] - '0'
                                  : (text[i] | 0x20) - 'a' + 10;
            require(std::isxdigit(static_cast<unsigned char>(text[i])) && digit >= 0 &&
                        static_cast<unsigned>(digit) < radix,
                    "a number with more than digits");
            value = value * radix + static_cast<unsigned>(digit);
        }
        require(text.size() > digits && value == *read.value, "a number of another value");
        char hex[16];
        std::snprintf(hex, sizeof hex, "0X%x", *read.value);
        require(cli::readNumber(std::to_string(*read.value), *range).value == read.value &&
                    cli::readNumber("0" + std::to_string(*read.value), *range).value ==
                        read.value &&
                    cli::readNumber(hex, *range).value == read.value,
                "a number does not round trip");
    }
}

void checkRom(const std::string& text) {
    const std::uint32_t bytes = cli::parseRom(text);
    require(bytes == 0 || std::any_of(std::begin(kRomSizes), std::end(kRomSizes),
                                      [bytes](const RomSize& rom) { return rom.bytes == bytes; }),
            "a ROM size that is not listed");
}

// --checksum's KIND[:FIRST-LAST]@ADDR: read again from its parts, it is the
// same; a range never holds the value's own bytes; a value of more than one
// byte has its order.
void checkChecksum(const std::string& text) {
    const std::optional<cli::ChecksumPlace> place = cli::parseChecksum(text);
    if (!place) return;
    const std::size_t at = text.rfind('@');
    require(cli::parseAddress(text.substr(at + 1)) == place->at, "a checksum's place misread");
    std::string kind = text.substr(0, at);
    if (place->covers) kind = kind.substr(0, kind.rfind(':'));
    const std::string again = kind +
                              (place->covers ? ":" + std::to_string(place->covers->first) + "-" +
                                                   std::to_string(place->covers->last)
                                             : std::string()) +
                              "@" + std::to_string(place->at);
    const std::optional<cli::ChecksumPlace> read = cli::parseChecksum(again);
    require(read && read->algorithm.name == place->algorithm.name &&
                read->littleEndian == place->littleEndian &&
                read->covers.has_value() == place->covers.has_value(),
            "a checksum's kind does not round trip");
    const int bytes = place->algorithm.bytes();
    require(bytes >= 1 && bytes <= 8, "a checksum of no width");
    if (place->covers) {
        const std::uint64_t last = std::uint64_t{place->at} + static_cast<std::uint64_t>(bytes) - 1;
        require(place->covers->last < place->at || place->covers->first > last,
                "a checksum's range holds its own bytes");
    }
    const std::string end = kind.size() >= 3 ? kind.substr(kind.size() - 3) : "";
    const bool ordered = end.size() == 3 && end[0] == '-' &&
                         (std::tolower(static_cast<unsigned char>(end[1])) == 'l' ||
                          std::tolower(static_cast<unsigned char>(end[1])) == 'b') &&
                         std::tolower(static_cast<unsigned char>(end[2])) == 'e';
    require(bytes == 1 || ordered, "a checksum of several bytes in no order");
}

// info's --checksum NAME: read or refused with a reason; a name read is the
// same kind again by the name it is shown under, and one of 1 to 8 bytes.
void checkChecksumName(const std::string& text) {
    std::string why;
    const std::optional<ChecksumAlgorithm> algorithm = cli::parseChecksumName(text, &why);
    if (!algorithm) {
        require(!why.empty(), "a checksum name refused without a reason");
        return;
    }
    require(algorithm->bytes() >= 1 && algorithm->bytes() <= 8, "a checksum of no width");
    const std::optional<ChecksumAlgorithm> again = cli::parseChecksumName(algorithm->name, nullptr);
    require(again && again->kind == algorithm->kind && again->bits == algorithm->bits,
            "a checksum's shown name is another kind");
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
        const std::size_t sign = text.rfind('@');
        require(
            placed.wrong.empty() ||
                (sign != std::string::npos &&
                 placed.wrong == cli::readNumber(text.substr(sign + 1), cli::kAddressRange).wrong),
            "a placed input refused for another reason");
        return;
    }
    require(!placed.path.empty() && text.compare(0, placed.path.size(), placed.path) == 0 &&
                text[placed.path.size()] == '@' &&
                cli::parseAddress(text.substr(placed.path.size() + 1)) == placed.at,
            "a placed input that is not NAME@ADDR");
}

// --word-width: one of the four widths, whatever number spells it.
void checkWordWidth(const std::string& text) {
    const std::optional<std::uint32_t> width = cli::readNumber(text, cli::kWordWidthRange).value;
    if (!width) return;
    require(*width == 1 || *width == 2 || *width == 4 || *width == 8, "a word width of none");
    require(cli::parseAddress(text) == width, "a width misread");
}

// --c-name and the name made of an output's file name: an identifier, which
// making one again leaves as it is.
void checkCName(const std::string& text) {
    const std::string name = cIdentifier(text);
    require(!name.empty() && std::isdigit(static_cast<unsigned char>(name[0])) == 0 &&
                name[0] != '_' &&
                std::all_of(name.begin(), name.end(),
                            [](char c) {
                                return c == '_' || (c >= '0' && c <= '9') ||
                                       (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
                            }),
            "a C name that is no identifier");
    require(cIdentifier(name) == name, "a C name made again changed");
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

// A command line of the words the text holds, split at spaces and NULs,
// through the options convert, split and join take and the flash's: the parser takes it or
// says why not, and any value it takes lies in its option's range.
void checkCommandLine(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text + ' ') {
        if (c != ' ' && c != '\0') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    CLI::App app("fuzz");
    cli::ConvertSettings settings;
    int lanes = 2, width = 1;
    app.allow_extras();
    cli::addInputOptions(app, settings);
    cli::addOutputOptions(app, settings);
    cli::addSwapAndChecksum(app, settings);
    cli::addFlashOptions(app, settings.flash);
    cli::addLaneOptions(app, lanes, width, "lanes");
    std::reverse(words.begin(), words.end()); // as CLI11 takes them
    try {
        app.parse(words);
    } catch (const CLI::ParseError&) {
        return;
    }
    require(!settings.recordBytes || (*settings.recordBytes >= 1 && *settings.recordBytes <= 255),
            "--record-bytes out of range");
    require(!settings.swap || *settings.swap == 2 || *settings.swap == 4, "--swap out of range");
    require((lanes == 2 || lanes == 4) && (width == 1 || width == 2),
            "--lanes or --width out of range");
    for (const Span& crop : settings.crops) require(crop.first <= crop.last, "a crop backwards");
    for (const Span& region : settings.flash.regions)
        require(region.first <= region.last, "a flash region backwards");
    const std::uint32_t size = settings.flash.writeSize.value_or(1);
    require(size >= 1 && size <= 65536 && (size & (size - 1)) == 0,
            "--write-size not a power of two");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkNumber(text);
    checkRom(text);
    checkChecksum(text);
    checkChecksumName(text);
    checkSpan(text);
    checkPlaced(text);
    checkWordWidth(text);
    checkCName(text);
    checkDescriptor(text);
    checkNames(text);
    checkCommandLine(text);
    return 0;
}
