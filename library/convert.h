// SPDX-License-Identifier: MIT
// The conversions as the four exports and the pelrec command both run them: one
// reader and one writer per format, options the command sets (a base offset for
// text inputs) and a sink that is told in words why a conversion failed.
#ifndef PELREC_CONVERT_H
#define PELREC_CONVERT_H

#include "files.h"
#include "results.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace pelrec {

enum class Format { Binary, Intel, Motorola };

// How a file of each format is read and written: Intel HEX is read in text mode
// and written with CR LF, S-records are read in binary mode and written with LF.
InputMode readMode(Format format);
OutputMode writeMode(Format format);

// Told why a conversion failed, with the input line where that is known (0
// otherwise). The file is the caller's to name.
class Diagnostics {
  public:
    virtual ~Diagnostics() = default;
    virtual void report(std::size_t line, const std::string& what) = 0;
};

struct Options {
    // Subtracted from every record address of a text input before anything else.
    std::uint32_t base = 0;
    Diagnostics* diagnostics = nullptr; // nobody asks when null
};

Result binaryToHex(InFile& in, OutFile& out, std::uint32_t rom, const Options& options);
Result hexToBinary(InFile& in, OutFile& out, std::uint32_t rom, const Options& options);
Result motorolaToHex(InFile& in, OutFile& out, const Options& options);
Result hexToMotorola(InFile& in, OutFile& out, const Options& options);

// Tells the options' sink that the record at the address the input gives it lies
// outside its limit: below the base, past the ROM of rom bytes, or past the
// 1 MiB range when rom is 0.
void reportAddressError(const Options& options, std::size_t line, std::uint64_t address,
                        std::uint32_t rom);

} // namespace pelrec

#endif
