// SPDX-License-Identifier: MIT
// A memory map of one image, or of two side by side on one scale, as one
// self-contained HTML page: inline CSS, no script, nothing fetched. Each range,
// gap, difference, start address and damage is an element with stable
// attributes: data-kind (range, gap, only-a, only-b, differs, start, damage,
// folded, flash, outside) and data-first and data-last in hex as the command prints addresses.
#ifndef PELREC_IMAGE_HTMLMAP_H
#define PELREC_IMAGE_HTMLMAP_H

#include "image/image.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelrec {

struct MapDamage {
    std::size_t line; // 0 where none applies
    std::string what;
};

struct MapFile {
    std::string name;   // as the user named it
    std::string format; // its title: "Intel HEX"
    const Image* image = nullptr;
    // Where the range that starts at an address came from (an ELF section).
    std::vector<std::pair<std::uint32_t, std::string>> sections;
    std::vector<MapDamage> damage;
    std::string sums; // the sums as info prints them; empty for none
};

// A region of the device's flash, and how many of its bytes hold data.
struct MapRegion {
    std::uint32_t first;
    std::uint32_t last;
    std::uint64_t used;
};

// The first data byte outside every region, and what the command says of it.
struct MapOutside {
    std::uint32_t address;
    std::string what;
};

struct MapSettings {
    std::optional<std::uint64_t> romEnd; // the address after the ROM or flash
    std::vector<MapRegion> flash;
    std::optional<MapOutside> outside;
    unsigned char fill = 0xFF;
    // More rows than this are folded: runs of ranges become one row each.
    std::size_t mostRows = 2000;
    std::size_t rowsPerPage = 64; // for printing
};

std::string htmlMap(const MapFile& a, const MapFile* b, const MapSettings& settings);

} // namespace pelrec

#endif
