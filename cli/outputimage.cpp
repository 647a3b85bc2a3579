// SPDX-License-Identifier: MIT
#include "cli/outputimage.h"

#include "cli/exits.h"
#include "cli/inputimage.h"
#include "cli/messages.h"
#include "cli/romsizes.h"
#include "formats/hextext.h"
#include "image/carray.h"
#include "image/fpgamemory.h"
#include "image/imagewrite.h"
#include "image/titxt.h"
#include "image/vmem.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace pelrec::cli {
namespace {

std::string placeOf(const Image& image, std::uint32_t address, const InputNames& names) {
    const std::optional<Origin> origin = image.originOf(address);
    // No origin, or a file index past the names given, gives no place, so complainAt prints the
    // message without a prefix.
    if (!origin || origin->file >= names.size()) return "";
    return escaped(names[origin->file]) +
           (origin->line != 0 ? ":" + std::to_string(origin->line) : "");
}

} // namespace

void complainAt(const Image& image, std::uint32_t address, const InputNames& names,
                const std::string& what) {
    const std::string place = placeOf(image, address, names);
    sayOnStandardError("pelrec: " + (place.empty() ? "" : place + ": ") + what + "\n");
}

namespace {

// The first data byte at or past limit, for the message that names it.
std::uint32_t firstDataFrom(const Image& image, std::uint32_t limit) {
    // Takes the first range, in the order ranges() gives them, whose last byte reaches limit: a
    // range straddling limit gives limit itself, one wholly above gives its own first; with none,
    // limit comes back unchanged.
    for (const Range& r : image.ranges())
        if (r.last >= limit) return std::max(r.first, limit);
    return limit;
}

// The first data byte below limit, for the message that names it.
std::optional<std::uint32_t> firstDataBelow(const Image& image, std::uint32_t limit) {
    const std::optional<Span> e = extent(image);
    // Only the extent's lowest byte is looked at: extent 0x100..0x1FF with limit 0x200 gives
    // 0x100, and with limit 0x80 gives nothing.
    if (!e || e->first >= limit) return std::nullopt;
    return e->first;
}

// A record type that cannot address all of the image: the data past its
// reach, else the start address, is named.
int beyondReach(const Image& image, const char* type, std::uint64_t reach, const char* size) {
    const std::optional<Span> span = extent(image);
    // When the data itself stays below reach, what failed must be the start address, so that is
    // named; value_or(0) covers an image with no start.
    const std::string what =
        span && span->last >= reach
            ? "the data at " + hexText(firstDataFrom(image, static_cast<std::uint32_t>(reach)))
            : "the start address " + hexText(image.start().value_or(0));
    return usageError("", std::string("--record-type ") + type + " cannot reach " + what +
                              ", above " + size);
}

// The S-record type the image is written with: --record-type's, else the
// name's where it reaches the data and the start address, else the smallest
// that does, with a warning naming the name's extension and the first address
// past its reach; else the default. Nothing, and told, where --record-type's
// cannot reach them.
std::optional<int> sRecordTypeFor(const Image& image, const ConvertSettings& s,
                                  const std::string& name) {
    if (s.recordType) {
        // The digit after "S" in the option ("S1" gives 1) is the type asked for; a refusal names
        // S1's 64 KiB reach for '1' and S2's 16 MiB for any other digit.
        const std::optional<int> type = sRecordType(image, (*s.recordType)[1] - '0', unitOf(s));
        if (!type) {
            if ((*s.recordType)[1] == '1')
                beyondReach(image, "S1", 0x10000, "64 KiB");
            else
                beyondReach(image, "S2", 0x1000000, "16 MiB");
        }
        return type;
    }
    const int named = sRecordTypeByName(name);
    // A name that asks for no type leaves the choice to sRecordType with type 0.
    if (named == 0) return sRecordType(image, 0, unitOf(s));
    // Tries the named type, then each wider one up to S3; the first that reaches everything is
    // used.
    for (int type = named; type <= 3; ++type) {
        if (!sRecordType(image, type, unitOf(s))) continue;
        if (type != named) {
            // An S1 record's address has 2 bytes, S2's 3: named 1 gives 1 << 16 = 0x10000, named 2
            // gives 1 << 24 = 0x1000000. It is only computed when named is below 3, since type
            // only ever grows past named.
            const std::uint64_t reach = std::uint64_t{1} << (8 * (named + 1));
            const std::optional<Span> e = extent(image);
            const std::uint64_t past = e && e->last >= reach
                                           ? firstDataFrom(image, static_cast<std::uint32_t>(reach))
                                           : image.start().value_or(0);
            // named is non-zero only when extensionAt found an extension, so substr starts at its
            // dot, e.g. ".s19".
            const std::string extension = name.substr(extensionAt(name));
            complain(name, 0,
                     "warning: " + extension + " names S" + std::to_string(named) +
                         " records, which reach below " + hexText(reach) + "; " + hexText(past) +
                         " needs S" + std::to_string(type) + ", written so (--record-type S" +
                         std::to_string(type) + " says it)");
        }
        return type;
    }
    return std::nullopt;
}

// Whether every range and the start address begin on a unit of
// --address-unit, as a file of word addresses can give them; told where not.
bool onUnits(const Image& image, const ConvertSettings& s, const InputNames& names) {
    const unsigned unit = unitOf(s);
    // Every address is a multiple of 1, so a unit of 1 never refuses.
    if (unit == 1) return true;
    const std::string why = " does not begin a unit of " + std::to_string(unit) +
                            " bytes (--address-unit " + std::to_string(unit) + ")";
    // Only the first misaligned range is told, under the file and line its byte came from: with
    // unit 2, a range at 0x1001 fails because 0x1001 % 2 is 1.
    for (const Range& r : image.ranges()) {
        if (r.first % unit == 0) continue;
        complainAt(image, r.first, names, "data at " + hexText(r.first) + why);
        return false;
    }
    if (image.start() && *image.start() % unit != 0) {
        // The start address has no origin of its own, so it is told without a place.
        complain("", 0, "start address " + hexText(*image.start()) + why);
        return false;
    }
    return true;
}

// The C array's name: --c-name, else the output's file name without its
// folder and extension, made an identifier.
std::string cArrayName(const ConvertSettings& s, const std::string& output) {
    if (s.cName) return *s.cName;
    // A destination named "standard output" has no file name to take, so the array is called
    // "image".
    if (output == "standard output") return "image";
    const std::size_t slash = output.find_last_of("/\\");
    // Both slash kinds count as folder separators, so "out\fw.c" and "out/fw.c" both give "fw"
    // before cIdentifier is applied.
    std::string stem = output.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::size_t dot = extensionAt(stem);
    if (dot != std::string::npos) stem.resize(dot);
    return cIdentifier(stem);
}

// Whether a memory of --rom's size, from address 0, holds all the data; told
// where not.
bool romHolds(const Image& image, const ConvertSettings& s, const InputNames& names) {
    const std::optional<Span> span = extent(image);
    // A rom of 0 means no --rom and an empty image holds nothing, so both pass. The data must end
    // below the size: rom 0x8000 holds data up to 0x7FFF but not a byte at 0x8000.
    if (s.rom == 0 || !span || span->last < s.rom) return true;
    const std::uint32_t past = firstDataFrom(image, s.rom);
    complainAt(image, past, names,
               "data at " + hexText(past) + " lies past the " + romText(s.rom) + " ROM");
    return false;
}

// The memory formats a COE spells every word of, as a binary output does its
// bytes: held to the same most.
bool coeFits(const Image& image, std::uint64_t depth, int width, const InputNames& names) {
    // The product is taken in 64 bits so that a large depth times width cannot wrap before the
    // comparison.
    if (depth * static_cast<std::uint64_t>(width) <= kMaxBinaryBytes) return true;
    const std::uint32_t past = firstDataFrom(image, static_cast<std::uint32_t>(kMaxBinaryBytes));
    complainAt(image, past, names,
               "data at " + hexText(past) +
                   " lies past 16 MiB, the most a COE output holds; --crop or --base keeps less");
    return false;
}

// Writes the formats of the image layer's own writers; tells the words that
// were only partly set.
void writeMemoryText(const Image& image, Format to, const ConvertSettings& s, OutFile& out,
                     const std::string& name) {
    const WordShape shape = wordShape(s);
    const unsigned char fill = s.fill.value_or(0xFF);
    // TI-TXT and C array writers return no fill report, so filled stays at zero partial words for
    // them and nothing is warned.
    WordFill filled;
    if (to == Format::TiTxt) writeTiTxt(image, out);
    if (to == Format::Vmem) filled = writeVmem(image, out, shape, fill);
    if (to == Format::Mif)
        filled = writeMif(image, out, shape, memoryDepth(image, shape.width, s.rom), fill);
    if (to == Format::Coe)
        filled = writeCoe(image, out, shape, memoryDepth(image, shape.width, s.rom), fill);
    if (to == Format::CArray) writeCArray(image, out, cArrayName(s, name));
    if (filled.partial == 0) return;
    // The fill byte is shown as two hex digits, the same value that filled the partial words.
    const std::string text = hexText(fill, 2);
    complain(name, 0,
             "warning: " + std::to_string(filled.partial) +
                 (filled.partial == 1 ? " word" : " words") + " of " + std::to_string(shape.width) +
                 " bytes only partly set, the rest filled with " + text +
                 " (--fill), the first at " + hexText(filled.first.value_or(0)));
}

} // namespace

Placement placementOf(Format from, const ConvertSettings& s) {
    const std::uint32_t base = s.base.value_or(0);
    // A binary input lies at the base with no shift; a text input keeps shift = base. With --base
    // 0x8000, a hex record at 0x8010 lies at image 0x10, and a binary output starts at image 0.
    if (from == Format::Binary) return {0, base};
    return {base, 0};
}

std::optional<BinaryWindow> binaryWindow(const Image& image, const ConvertSettings& s,
                                         Placement placement, WindowRefusal* why) {
    const std::uint32_t first = binaryFirstOf(s, placement);
    // A binary output starts at first, so any byte below it has nowhere to go. Messages add the
    // shift in 64 bits to show input addresses without wrapping.
    if (const std::optional<std::uint32_t> below = firstDataBelow(image, first)) {
        *why = {*below,
                "data at " + hexText(std::uint64_t{*below} + placement.shift) +
                    " lies below the binary's first byte " +
                    hexText(std::uint64_t{first} + placement.shift),
                "--crop keeps less, or a lower --base"};
        return std::nullopt;
    }
    const std::optional<Span> span = extent(image);
    // The bytes from first through the last data byte: first 0x100 and last 0x2FF give 0x200, and
    // an empty image gives 0.
    const std::uint64_t end = span ? std::uint64_t{span->last} + 1 - first : 0;
    if (s.rom != 0) {
        // With --rom the window is the whole ROM, or with --no-pad only the bytes the data spans.
        if (end <= s.rom)
            return BinaryWindow{first, s.noPad ? static_cast<std::uint32_t>(end) : s.rom};
        const std::uint32_t past = firstDataFrom(image, first + s.rom);
        *why = {past,
                "data at " + hexText(std::uint64_t{past} + placement.shift) + " lies past the " +
                    romText(s.rom) + " ROM",
                "a larger --rom, or --crop keeps less"};
        return std::nullopt;
    }
    // Without --rom the size is whatever smallestRomFor gives for end; when it gives nothing, the
    // first byte from first plus 16 MiB is named.
    if (const std::optional<std::uint32_t> rom = smallestRomFor(end))
        return BinaryWindow{first, s.noPad ? static_cast<std::uint32_t>(end) : *rom};
    const std::uint32_t past =
        firstDataFrom(image, static_cast<std::uint32_t>(first + kMaxBinaryBytes));
    *why = {past,
            "data at " + hexText(std::uint64_t{past} + placement.shift) +
                " lies past 16 MiB, the most a binary output holds; " +
                (s.base ? "--crop keeps less" : "--crop or --base keeps less"),
            ""};
    return std::nullopt;
}

int sRecordTypeByName(const std::string& path) {
    const std::size_t at = extensionAt(path);
    if (at == std::string::npos) return 0;
    // at + 1 skips the dot; each byte is lowered through unsigned char so that bytes above 0x7F
    // are valid for tolower, making ".S19" count as ".s19".
    std::string extension = path.substr(at + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "s19") return 1;
    if (extension == "s28") return 2;
    if (extension == "s37") return 3;
    return 0;
}

int fitTheFlash(Image& image, const ConvertSettings& s, const InputNames& names,
                const Placement& placement) {
    const std::uint32_t shift = placement.shift;
    // The regions are checked in input addresses through the shift, and only the first byte
    // outside them is told.
    if (const std::optional<OutsideFlash> outside = outsideFlash(image, s.flash.regions, shift)) {
        complainAt(image, outside->at, names, outsideText(*outside));
        return kExitAddress;
    }
    // Padding happens only once every byte lies inside the regions, with the settings' fill value.
    if (s.flash.writeSize) padToWriteSize(image, *s.flash.writeSize, s.fillValue(), shift);
    return kExitOk;
}

std::string tooLargeForTheRom(const Image& image, const ConvertSettings& s) {
    const std::optional<Span> span = extent(image);
    if (s.rom == 0 || !span) return "";
    // Bytes run from the base (0 without one) through the last data byte: base 0x8000 and last
    // 0x8FFF give 4096, which fits a 4096-byte ROM.
    const std::uint64_t bytes = std::uint64_t{span->last} + 1 - s.base.value_or(0);
    if (bytes <= s.rom) return "";
    return std::to_string(bytes) + " bytes do not fit the " + romText(s.rom) + " ROM";
}

bool fitsTheRom(const Image& image, const ConvertSettings& s, const std::string& name) {
    const std::string why = tooLargeForTheRom(image, s);
    if (why.empty()) return true;
    complain(name, 0, why);
    return false;
}

int writeImage(const Image& image, Format to, const ConvertSettings& s, Destination& destination,
               const InputNames& names, Placement placement) {
    // The one record length used by both Intel and S-record writers when --record-bytes is absent.
    const int recordBytes = s.recordBytes.value_or(kDefaultRecordBytes);
    std::optional<BinaryWindow> window;
    std::optional<IntelAddressing> addressing;
    std::optional<int> type;
    // Every check runs before the destination's writer is opened, so a refused image opens no
    // output.
    switch (to) {
    case Format::Binary: {
        WindowRefusal why;
        window = binaryWindow(image, s, placement, &why);
        if (!window) {
            complainAt(image, why.at, names, why.what);
            return kExitAddress;
        }
        break;
    }
    case Format::Intel: {
        if (!onUnits(image, s, names)) return kExitAddress;
        IntelAddressing wanted = IntelAddressing::Auto;
        // "02" asks for segment addressing and any other record type for linear; without the
        // option the addressing is left to intelAddressing.
        if (s.recordType)
            wanted = *s.recordType == "02" ? IntelAddressing::Segment : IntelAddressing::Linear;
        addressing = intelAddressing(image, wanted, unitOf(s));
        if (!addressing) return beyondReach(image, "02", 0x100000, "1 MiB");
        break;
    }
    case Format::Motorola:
        if (!onUnits(image, s, names)) return kExitAddress;
        type = sRecordTypeFor(image, s, destination.name());
        // sRecordTypeFor has already told any refusal it made, so only the status is returned.
        if (!type) return kExitUsage;
        // The record length is checked against the chosen type, which may be wider than the one
        // the name asked for.
        if (recordBytes > maxSRecordBytes(*type))
            return usageError("", "--record-bytes " + std::to_string(recordBytes) +
                                      " is more than an S" + std::to_string(*type) +
                                      " record holds (" + std::to_string(maxSRecordBytes(*type)) +
                                      ")");
        break;
    case Format::Elf: // read only
        return usageError(destination.name(), "ELF is read, never written; give --to");
    case Format::Mif:
    case Format::Coe: {
        // A memory of --rom's size holds all the data, as a binary output does.
        if (!romHolds(image, s, names)) return kExitAddress;
        const int width = wordShape(s).width;
        // COE output is held to the ROM first and then to 16 MiB of spelled-out words, at the
        // depth memoryDepth gives for that width and ROM.
        if (to == Format::Coe && !coeFits(image, memoryDepth(image, width, s.rom), width, names))
            return kExitAddress;
        break;
    }
    case Format::TiTxt:
    case Format::Vmem:
    case Format::CArray:
        break;
    }
    OutFile out = destination.writer(writeMode(to));
    if (window) writeBinary(image, out, window->first, window->size, s.fillValue());
    if (addressing) writeIntel(image, out, *addressing, recordBytes, unitOf(s));
    if (type) writeSRecords(image, out, *type, recordBytes, unitOf(s));
    // Binary, Intel and Motorola each set exactly one of window, addressing or type; every other
    // format reaching this point goes to writeMemoryText.
    if (!window && !addressing && !type) writeMemoryText(image, to, s, out, destination.name());
    // Errors from writing are reported only at close, with the error the file kept, as status
    // kExitFile.
    if (!out.close()) {
        complainErrno(destination.name(), out.error());
        return kExitFile;
    }
    return kExitOk;
}

} // namespace pelrec::cli
