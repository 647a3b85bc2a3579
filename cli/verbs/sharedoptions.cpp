// SPDX-License-Identifier: MIT
#include "cli/verbs/sharedoptions.h"

#include "cli/messages.h"
#include "cli/optionvalues.h"
#include "cli/romsizes.h"
#include "cli/swapandchecksum.h"
#include "image/carray.h"

#include <string_view>
#include <vector>

namespace pelrec::cli {
namespace {

// ".bin .rom .img, .hex .ihx .ihex .mcs, ...", every format's extensions.
std::string everyExtension() {
    // Only formats that can be read and have extensions are listed, each format's list joined by
    // ", ".
    std::string list;
    for (const FormatInfo& info : kFormats)
        if (!info.extensions.empty() && info.readable)
            list += (list.empty() ? "" : ", ") + extensionList(info.format);
    return list;
}

// What is wrong with a --checksum text: its address, where the kind is one.
std::string checksumWrong(std::string& text) {
    // If the whole text parses, there is nothing wrong. Otherwise, when the part after the last
    // '@' is not an address, yet the text parses with "@0" put in its place, the address alone is
    // at fault. In that case the number reader's own message about it is given.
    std::string why;
    if (parseChecksum(text, &why)) return "";
    const std::size_t at = text.rfind('@');
    if (at != std::string::npos && !parseAddress(std::string_view(text).substr(at + 1)) &&
        parseChecksum(text.substr(0, at) + "@0"))
        return readNumber(std::string_view(text).substr(at + 1), kAddressRange).wrong;
    // For example "crc32@0xZZ" gets the address message above; a text with no '@', or with a bad
    // KIND, gets this one with parseChecksum's reason.
    return escaped(text) + " is not KIND[:FIRST-LAST]@ADDR: " + why;
}

} // namespace

// Fills an optional format from one of the table's names, in any case, as
// extensions are taken (--to HEX). CLI11's CheckedTransformer would also take
// what its map gives (an enum's numbers: --to 1 for hex), so the names are
// checked as members, which gives the table's own spelling, and looked up.
// An output format is one the command writes.
CLI::Option* addFormat(CLI::App& app, const char* name, std::optional<Format>& format,
                       const std::string& what) {
    // --to offers only writable formats; any other name (--from) offers only readable ones.
    const bool output = std::string_view(name) == "--to";
    std::vector<std::string> names;
    for (const FormatInfo& info : kFormats)
        if (output ? info.writable : info.readable) names.emplace_back(info.name);
    // IsMember with ignore_case turns "HEX" into the table's own spelling before the callback
    // looks it up.
    return app
        .add_option_function<std::string>(
            name, [&format](const std::string& text) { format = formatByName(text); }, what)
        ->transform(CLI::IsMember(names, CLI::ignore_case))
        ->type_name("FMT");
}

// An option whose value is a number of the range, read by the one grammar
// of every number and told by its messages.
template <class Value, class Target>
CLI::Option* addNumber(CLI::App& app, const char* name, Target& target, const NumberRange& range,
                       const std::string& what, const char* type) {
    // The validator runs readNumber and refuses with its message; an empty message means the text
    // is accepted. CLI11 runs checks before the callback, so the callback can dereference the
    // value.
    return app
        .add_option_function<std::string>(
            name,
            [&target, &range](const std::string& text) {
                // Cast to the target's type: for example, unsigned char for addByte, std::uint32_t
                // for an address.
                target = static_cast<Value>(*readNumber(text, range).value);
            },
            what)
        ->check(CLI::Validator(
            [&range](std::string& text) { return readNumber(text, range).wrong; }, ""))
        ->type_name(type);
}

// An address is a number of kAddressRange, stored in an optional that stays empty unless the
// option is given.
CLI::Option* addAddress(CLI::App& app, const char* name, std::optional<std::uint32_t>& value,
                        const std::string& what) {
    return addNumber<std::uint32_t>(app, name, value, kAddressRange, what, "ADDR");
}

// parseRom gives 0 for a size it does not know, so the check refuses 0 and the callback only ever
// stores a known size.
CLI::Option* addRom(CLI::App& app, std::uint32_t& rom, const std::string& what) {
    return app
        .add_option_function<std::string>(
            "--rom", [&rom](const std::string& text) { rom = parseRom(text); }, what)
        ->check(CLI::Validator(
            [](std::string& text) {
                return parseRom(text) != 0 ? std::string()
                                           : "ROM size " + text + " is not one of " + romNames();
            },
            ""))
        ->type_name("SIZE");
}

// A byte is a number of kByteRange, 0x00 to 0xFF per the help texts that use it.
CLI::Option* addByte(CLI::App& app, const char* name, std::optional<unsigned char>& value,
                     const std::string& what) {
    return addNumber<unsigned char>(app, name, value, kByteRange, what, "BYTE");
}

// allow_extra_args(false) makes each --crop take one FIRST-LAST; giving --crop twice appends two
// spans.
CLI::Option* addCrop(CLI::App& verb, std::vector<Span>& crops, const std::string& what) {
    return verb
        .add_option_function<std::vector<std::string>>(
            "--crop",
            [&crops](const std::vector<std::string>& texts) {
                // parseSpan is dereferenced only after readSpan's check has passed the same text.
                for (const std::string& text : texts) crops.push_back(*parseSpan(text));
            },
            what)
        ->check(CLI::Validator([](std::string& text) { return readSpan(text).wrong; }, ""))
        ->type_name("FIRST-LAST")
        ->allow_extra_args(false);
}

// The group gets no help flag of its own, so a single --help stays on the verb.
CLI::App& optionGroup(CLI::App& verb, const char* name) {
    CLI::App& group = *verb.add_option_group(name);
    group.set_help_flag(); // the verb's own --help is the one
    return group;
}

namespace {

// The one --from of every verb that reads a file.
void addFrom(CLI::App& group, std::optional<Format>& from) {
    // The extension list in the help is built from the format table each time the option is added.
    addFormat(group, "--from", from,
              "Input format; else by content where it is ELF or a text format's, else by "
              "extension (" +
                  everyExtension() + "), else binary");
}

} // namespace

namespace {

// --from, --base and --crop, in the group Input it returns.
CLI::App& addPlacement(CLI::App& verb, ConvertSettings& settings) {
    // The group is returned so each caller can add its own read options to the same Input group.
    CLI::App& input = optionGroup(verb, "Input");
    addFrom(input, settings.from);
    addAddress(input, "--base", settings.base,
               "Address of a binary image's first byte: where a binary input lies, and where a "
               "binary output starts. Every other address is the input's own");
    addCrop(input, settings.crops,
            "Keep only the data from FIRST to LAST (inclusive, in the input's own addresses); "
            "may be given more than once");
    return input;
}

} // namespace

// Input options of the verbs that write: placement, --strict and the ELF section choice.
void addInputOptions(CLI::App& verb, ConvertSettings& settings) {
    CLI::App& input = addPlacement(verb, settings);
    input.add_flag("--strict", settings.strict,
                   "Refuse a text input with a wrong checksum, a line that is not a record, a "
                   "short record or bytes set twice, before writing anything");
    addSections(input, settings.sections);
}

// As addInputOptions but without --strict, for verbs such as info that only read.
void addReadOptions(CLI::App& verb, ConvertSettings& settings) {
    addSections(addPlacement(verb, settings), settings.sections);
}

// Just --from, in an Input group, for verbs with no other input options.
void addFromOption(CLI::App& verb, std::optional<Format>& from) {
    addFrom(optionGroup(verb, "Input"), from);
}

// Each of these options lands in one Output group of the verb.
void addOutputOptions(CLI::App& verb, ConvertSettings& settings) {
    CLI::App& output = optionGroup(verb, "Output");
    addFormat(output, "--to", settings.to, "Output format; else by OUTPUT's extension");
    addRom(output, settings.rom,
           "ROM size: " + romNames() +
               " (also with K, or 1M). A binary output is the ROM, and every data byte must lie "
               "in it; default the smallest that holds the highest one. A binary input must fit "
               "it");
    addByte(output, "--fill", settings.fill,
            "Value of the bytes no record sets in a binary output, 0x00 to 0xFF; default "
            "--erased's, 0xFF");
    addAddress(output, "--start", settings.start,
               "Start address written to a text output, in place of the input's");
    // The check is case-sensitive: "s1" is refused where "S1" is taken.
    output
        .add_option("--record-type", settings.recordType,
                    "Address records of a text output: 02 (segments, below 1 MiB) or 04 (linear) "
                    "for Intel HEX; S1, S2 or S3 for S-records. Default: 02 while all data lies "
                    "below 1 MiB, else 04; S-records as the name says (.s19 S1, .s28 S2, .s37 S3, "
                    "or the smallest type that holds the data), else S2 below 16 MiB, else S3")
        ->check(CLI::IsMember({"02", "04", "S1", "S2", "S3"}))
        ->type_name("TYPE");
    // The count is read by the shared number grammar and bounded by kRecordBytesRange.
    addNumber<int>(output, "--record-bytes", settings.recordBytes, kRecordBytesRange,
                   "Data bytes in each record of a text output, 1 to 255; default 32", "N");
    addNoPad(output, settings.noPad);
}

// --swap and --checksum share one group; both change the image after reading.
void addSwapAndChecksum(CLI::App& verb, ConvertSettings& settings) {
    CLI::App& chores = optionGroup(verb, "Swap and checksum");
    addNumber<int>(chores, "--swap", settings.swap, kSwapRange,
                   "Move the byte at address A to A XOR (BYTES - 1): each 2- or 4-byte word "
                   "aligned to its address reversed, as srec_cat -byte-swap does; in a binary "
                   "output a word's gaps are the fill first. The start address stays",
                   "BYTES");
    // The validator is checksumWrong, which says whether the KIND or the ADDR is at fault.
    chores
        .add_option_function<std::string>(
            "--checksum",
            [&settings](const std::string& text) { settings.checksum = parseChecksum(text); },
            "Write at ADDR (an address of the input's own, as --crop takes it) a checksum of "
            "the bytes from the binary's first byte (the base; in a text output the first data "
            "byte) up to ADDR - 1, gaps as --fill, its own bytes never counted; "
            "KIND:FIRST-LAST@ADDR covers FIRST to LAST instead. KIND is " +
                checksumKindNames() +
                ", any CRC of the catalogue by name or alias in any case (pelrec checksum --list), "
                "or crc:width=W,poly=P,init=I,refin=yes|no,refout=yes|no, xorout=X; -le or -be "
                "after a KIND of more than one byte stores it low or high byte first. Bytes "
                "already there other than the fill are a conflict (status 4); an ADDR outside "
                "what the output holds is refused (status 5)")
        ->check(CLI::Validator(checksumWrong, ""))
        ->type_name("KIND@ADDR");
}

// It takes a group so each verb can place it: info puts it under Sums, the writing verbs under
// Output.
void addNoPad(CLI::App& group, bool& noPad) {
    group.add_flag("--no-pad", noPad,
                   "End a binary output at its last data byte instead of filling it up to the ROM "
                   "size: from the base (or the first --crop address) on, as objcopy -O binary "
                   "writes it");
}

// Both options may repeat, each time taking one NAME, and add to the verb or group given.
void addSections(CLI::App& verb, SectionChoice& sections) {
    verb.add_option("--only-section", sections.only,
                    "Of an ELF input read only the allocated sections that match NAME, a pattern "
                    "as objcopy -j takes it (* ? [...]); may be given more than once")
        ->type_name("NAME")
        ->allow_extra_args(false);
    verb.add_option("--remove-section", sections.remove,
                    "Of an ELF input leave out the sections that match NAME, as objcopy -R does; "
                    "may be given more than once")
        ->type_name("NAME")
        ->allow_extra_args(false);
}

// The same footer is set on every verb that calls this, after its options.
void sayTheAddressRule(CLI::App& verb) {
    verb.footer(
        "Every address you type (--crop, --checksum's, --start, NAME@ADDR) is in the "
        "input's own address space; --base only says where a binary's first byte lies.\n\n");
}

// These options go onto the verb itself, not into a group.
void addWordOptions(CLI::App& verb, ConvertSettings& settings) {
    addNumber<int>(verb, "--word-width", settings.wordWidth, kWordWidthRange,
                   "Bytes in a word of a Verilog memory (read or written), MIF or COE: 1, 2, 4 or "
                   "8; default 1. A word only partly set is filled with --fill",
                   "BYTES");
    verb.add_option_function<std::string>(
            "--word-order",
            [&settings](const std::string& text) {
                // The check admits only be and le in any case, so any text other than le is be.
                settings.wordOrder = sameLetters(text, "le") ? WordOrder::Little : WordOrder::Big;
            },
            "Which byte of a word comes first in memory: be (its most significant, the default) "
            "or le")
        ->check(CLI::IsMember({"be", "le"}, CLI::ignore_case))
        ->type_name("ORDER");
    verb.add_option("--c-name", settings.cName,
                    "Name of a C array output's arrays (NAME_0, NAME_1 ...) and macros; default "
                    "the output's file name made an identifier")
        ->check(CLI::Validator(
            [](std::string& text) {
                // A name is taken only when cIdentifier leaves it unchanged; otherwise the message
                // shows what it would become, so the user can retype it.
                return cIdentifier(text) == text
                           ? std::string()
                           : text + " is not a C identifier (" + cIdentifier(text) + " would be)";
            },
            ""))
        ->type_name("NAME");
    // The address unit is read by the shared number grammar within kAddressUnitRange.
    addNumber<int>(verb, "--address-unit", settings.addressUnit, kAddressUnitRange,
                   "Bytes each address of an Intel HEX or S-record file counts, read and written: "
                   "2 for files of 16-bit words (C2000), 4 of 32-bit ones. Records start on a unit",
                   "BYTES");
}

// --lanes and --width are read into the caller's ints, in one Lanes group.
void addLaneOptions(CLI::App& verb, int& lanes, int& width, const std::string& lanesHelp) {
    CLI::App& shape = optionGroup(verb, "Lanes");
    addNumber<int>(shape, "--lanes", lanes, kLanesRange, lanesHelp, "N");
    addNumber<int>(shape, "--width", width, kLaneWidthRange,
                   "Bytes W of a lane's word, 1 or 2; default 1", "W");
}

// With sizes false only --flash is added; --write-size and --erased need sizes true.
void addFlashOptions(CLI::App& verb, FlashSettings& flash, bool sizes) {
    CLI::App& device = optionGroup(verb, "Flash");
    device
        .add_option_function<std::vector<std::string>>(
            "--flash",
            [&flash](const std::vector<std::string>& texts) {
                // Each region is appended; parseSpan is dereferenced after readSpan's check has
                // passed the text.
                for (const std::string& text : texts) flash.regions.push_back(*parseSpan(text));
            },
            "A region of the device, FIRST to LAST (inclusive, in the input's own addresses), that "
            "may hold data: its flash, EEPROM or option bytes; may be given more than once. Data "
            "outside every region is status 5")
        ->check(CLI::Validator([](std::string& text) { return readSpan(text).wrong; }, ""))
        ->type_name("FIRST-LAST")
        ->allow_extra_args(false);
    if (!sizes) return;
    // --write-size is read into an optional, which stays empty unless the option is given.
    addNumber<std::uint32_t>(
        device, "--write-size", flash.writeSize, kWriteSizeRange,
        "The unit the flash is written in, a power of two: each range's start is padded down "
        "and its end up to a multiple of N (in the input's own addresses) with the erased value "
        "(or --fill)",
        "N");
    addByte(device, "--erased", flash.erased,
            "The value of an erased byte of the flash, 0x00 to 0xFF; default 0xFF. It is the "
            "fill of a binary output and of the padding unless --fill says otherwise");
}

} // namespace pelrec::cli
