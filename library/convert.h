// SPDX-License-Identifier: MIT
// The four conversions as the four exports and the pelrec command both run
// them: consumers (recordreader.h) of their input format's records, each
// writing its output as the records come. The command sets options (a base
// offset for text inputs) and a sink that is told in words why a conversion
// failed.
#ifndef PELREC_CONVERT_H
#define PELREC_CONVERT_H

#include "formats/binaryreader.h"
#include "formats/diagnostics.h"
#include "formats/formats.h"
#include "formats/intelhex.h"
#include "formats/results.h"
#include "formats/srecord.h"
#include "library/romimage.h"
#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace pelrec {

struct Options {
    // Subtracted from every record address of a text input before anything else.
    std::uint32_t base = 0;
    Diagnostics* diagnostics = nullptr; // no reasons told when null
};

// "0x1F lies below the base 0x20": why an address cannot be moved down by the
// base, its figures in at least digits hex digits.
std::string belowBaseText(std::uint64_t address, std::uint32_t base, int digits = 1);

// Binary image to Intel HEX (b2h.cpp).
class BinaryToHex {
  public:
    using Reader = BinaryReader;
    static constexpr Format kFrom = Format::Binary;
    static constexpr Format kTo = Format::Intel;

    // size: the input's, from before it is read.
    BinaryToHex(OutFile& out, std::uint64_t size, std::uint32_t rom, const Options& options);
    Result start();
    Result take(const BinaryBlock& block);
    Result finish();

  private:
    IntelWriter writer_;
    std::uint64_t size_;
    std::uint32_t rom_;
    Options options_;
};

// Intel HEX to a binary image of the ROM's size (h2b.cpp).
class HexToBinary {
  public:
    using Reader = IntelReader;
    static constexpr Format kFrom = Format::Intel;
    static constexpr Format kTo = Format::Binary;

    HexToBinary(OutFile& out, std::uint32_t rom, const Options& options);
    Result start() { return kOk; }
    Result take(const IntelRecord& record);
    Result finish();

  private:
    OutFile& out_;
    std::uint32_t rom_;
    Options options_;
    RomImage image_;
};

// Motorola S-records to Intel HEX, record for record (m2h.cpp).
class MotorolaToHex {
  public:
    using Reader = SRecordReader;
    static constexpr Format kFrom = Format::Motorola;
    static constexpr Format kTo = Format::Intel;

    MotorolaToHex(OutFile& out, const Options& options) : writer_(out), options_(options) {}
    Result start();
    Result take(const SRecord& record);
    Result finish() { return kOk; }

  private:
    bool convertData(const SRecord& record);

    IntelWriter writer_;
    Options options_;
    std::uint32_t segmentBits_ = 0;    // segment bits of the previous record
    std::uint32_t segmentWritten_ = 0; // segment bits of the last segment record
};

// Intel HEX to Motorola S-records, record for record (h2m.cpp).
class HexToMotorola {
  public:
    using Reader = IntelReader;
    static constexpr Format kFrom = Format::Intel;
    static constexpr Format kTo = Format::Motorola;

    HexToMotorola(OutFile& out, const Options& options) : writer_(out), options_(options) {}
    Result start() { return kOk; }
    Result take(const IntelRecord& record);
    Result finish() { return kOk; }

  private:
    SRecordWriter writer_;
    Options options_;
};

// Tells the options' sink that the record at the address the input gives it lies
// outside its limit: below the base, past the ROM of rom bytes, or past the
// 1 MiB range when rom is 0.
void reportAddressError(const Options& options, std::size_t line, std::uint64_t address,
                        std::uint32_t rom);

} // namespace pelrec

#endif
