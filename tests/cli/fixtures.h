// SPDX-License-Identifier: MIT
// The small files the command's tests convert, inspect and damage.
#ifndef PELREC_TESTS_CLI_FIXTURES_H
#define PELREC_TESTS_CLI_FIXTURES_H

#include "command.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace pelrec::testing {

// An S3 record of the bytes at the address, with its checksum.
inline std::string s3Record(std::uint32_t address, const std::string& bytes) {
    char text[16];
    unsigned sum = static_cast<unsigned>(bytes.size()) + 5;
    std::snprintf(text, sizeof text, "S3%02X%08X", static_cast<unsigned>(bytes.size() + 5),
                  address);
    std::string line = text;
    for (int shift = 0; shift < 32; shift += 8) sum += (address >> shift) & 0xFF;
    for (const char c : bytes) {
        std::snprintf(text, sizeof text, "%02X", static_cast<unsigned char>(c));
        line += text;
        sum += static_cast<unsigned char>(c);
    }
    std::snprintf(text, sizeof text, "%02X\n", ~sum & 0xFF);
    return line + text;
}

// The forty bytes of pattern40 as a flash image at 0x08000000.
inline std::string flashImage() {
    const std::string bytes = dataFile("pattern40.bin");
    return s3Record(0x08000000, bytes.substr(0, 32)) + s3Record(0x08000020, bytes.substr(32)) +
           "S70508000000F2\n";
}

// The same under an extended linear address record.
inline std::string flashHex() {
    const std::string hex = dataFile("pattern40.hex");
    return ":020000040800F2\r\n" + hex.substr(hex.find('\n') + 1);
}

// pattern40.hex with a wrong checksum on line 2, a line that is not a record
// (3) and a short record (4).
inline const char* const kDamagedHex =
    ":020000020000FC\r\n"
    ":2000000000070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CBD2D951\r\n"
    "garbage\r\n"
    ":08002000E0E7EE\r\n"
    ":00000001FF\r\n";

// Data in two places: 16 bytes at 0x00010 and 4 at 0x1A000, under a segment record.
inline const char* const kTwoRangesHex = ":10001000000102030405060708090A0B0C0D0E0F68\n"
                                         ":020000021000EC\n"
                                         ":04A000000102030452\n"
                                         ":00000001FF\n";

// Every file the command's tests start from, written into dir.
inline void writeFixtures(const TempDir& dir) {
    for (const char* name : {"pattern40.bin", "pattern40.hex", "pattern40.mot"})
        writeFile(dir / name, dataFile(name));
    const std::string image = dataFile("pattern40.bin");
    writeFile(dir / "expected-16k.bin", image + std::string(0x4000 - image.size(), '\xFF'));
    writeFile(dir / "expected-1024k.bin", image + std::string(0x100000 - image.size(), '\xFF'));
    writeFile(dir / "big.bin", std::string(0x4001, '\x55'));
    writeFile(dir / "flash.mot", flashImage());
    writeFile(dir / "flash.hex", flashHex());
    writeFile(dir / "damaged.hex", kDamagedHex);
    writeFile(dir / "two-ranges.hex", kTwoRangesHex);
    // A text of no format under a name that says one.
    writeFile(dir / "notes.hex", "Notes\n\nSee the release page.\n");
    // pattern40.hex behind a first line that is not a record.
    writeFile(dir / "late.hex", "x:0100000042BD\n" + dataFile("pattern40.hex"));
}

} // namespace pelrec::testing

#endif
