// SPDX-License-Identifier: MIT
// One input of the command read into the sparse image: its format told once
// (as named, else as its readers tell, else by its extension, else binary),
// then read in one pass through that format's one reader or builder, which
// also tallies its records by type and its damage by kind: info takes all it
// shows from that one read. Damage is told on standard error as the command
// tells it: each line an error under --strict (and the input refused), else a
// few warnings and a count; a quiet read (info's) only counts it.
#ifndef PELREC_CLI_INPUTIMAGE_H
#define PELREC_CLI_INPUTIMAGE_H

#include "cli/inputformat.h"
#include "cli/source.h"
#include "formats/diagnostics.h"
#include "formats/intelhex.h"
#include "formats/results.h"
#include "formats/srecord.h"
#include "image/elfimage.h"
#include "image/image.h"
#include "image/words.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelrec::cli {

struct InputOptions {
    std::optional<Format> from; // --from; else told as formatOf tells
    // --base: subtracted from every address of a text input; the address of a
    // binary input's first byte.
    std::uint32_t base = 0;
    std::vector<Span> crops; // --crop, in the input's own addresses (a binary's: base plus offset)
    std::uint32_t file = 0;  // Origin::file of every byte: the input's place in a merge
    bool strict = false;     // damage refuses the input (status 3) instead of a warning
    bool quiet = false;      // damage and a text without records not told (info counts them)
    // Also told every damaged line and overlap, by its line and words (info's map).
    Diagnostics* damage = nullptr;
    SectionChoice sections = {}; // an ELF input's sections read (--only-section, --remove-section)
    WordShape shape = {};        // a Verilog memory's words
    unsigned unit = 1;           // the bytes an Intel HEX or S-record address counts
};

// How many records of one type were read: the Intel type byte, or the
// S-record's type character ('0' ... '9', or the letter of a line of a type the
// format does not have).
struct RecordCount {
    int type;
    std::size_t count;
};

// The damage a read found, by kind.
struct DamageTally {
    std::size_t checksums = 0;    // records whose checksum is not their bytes'
    std::size_t notRecords = 0;   // lines neither blank nor records, passed over
    std::size_t shortRecords = 0; // records that end before their fields do
    // A CR without LF, text after the Ctrl-Z that ends the input or after a
    // record's checksum.
    std::size_t lineEnds = 0;
    std::size_t overlaps = 0; // runs of bytes the input set twice to different values

    std::size_t total() const {
        return checksums + notRecords + shortRecords + lineEnds + overlaps;
    }
    void count(Kind kind);
};

// A second taker of a text input's records, in the reader's order: the
// library's own conversion, writing what the exports would. Once a call does
// not return kOk it is called no more; the image is built on regardless.
class RecordTaker {
  public:
    virtual ~RecordTaker() = default;
    virtual Result start() = 0;
    virtual Result take(const IntelRecord& record) = 0;
    virtual Result take(const SRecord& record) = 0;
    virtual Result finish() = 0;
};

struct InputRead {
    // kExitOk when the image holds the input; else the exit status, whose
    // reason is told already.
    int status = 0;
    Format format = Format::Binary;
    std::size_t records = 0;         // records of the text format read
    std::vector<RecordCount> byType; // every record read, lowest type first
    DamageTally damage;
    // A type 02 record ran past its 64 KiB segment and went on at its start,
    // where the library's conversions put it on: their text is not the image's.
    bool wrapped = false;
};

// Reads the source (opened from path, which names its extension) into the
// image. A text input in which no record is read is refused (status 3); its
// tally is kept all the same. So is an input read into an empty image that
// leaves it empty: it (or the crop) holds no data, and no data is no image.
InputRead readInput(Source& source, const std::string& path, const InputOptions& options,
                    Image& image, RecordTaker* also = nullptr);

// One input opened by its path and read into the image: the exit status as
// readInput gives it, the name messages use, and the address of the image's
// offset 0 (a binary input's first byte lies at the base, a text input's
// addresses are its own).
struct FileRead {
    int status;
    std::string name;
    std::uint32_t base;
};
FileRead readFile(const std::string& path, const InputOptions& options, Image& image);

// Room in the image for what text files of that many bytes hold, taken before
// they are read: growing the image as they come costs more than reading them.
// A merge takes it for all its inputs at once, else each would copy what the
// earlier ones put.
void reserveForText(Image& image, std::uint64_t textBytes);

} // namespace pelrec::cli

#endif
