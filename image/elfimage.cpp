// SPDX-License-Identifier: MIT
#include "image/elfimage.h"

#include <gelf.h>
#include <libelf.h>

#include <fnmatch.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace pelrec {
namespace {

struct ElfEnd {
    void operator()(Elf* elf) const { elf_end(elf); }
};
using ElfHandle = std::unique_ptr<Elf, ElfEnd>;

Result refuse(const BuildOptions& options, const std::string& why) {
    if (options.diagnostics != nullptr)
        options.diagnostics->report({0, Severity::Error, Kind::Content, why});
    return kFileError;
}

std::string libelfSays() {
    const char* message = elf_errmsg(-1);
    return message != nullptr ? message : "unknown error";
}

// The loadable segments, sorted by where their contents lie in the file, so
// that a section finds the one that holds it by a binary search.
struct Segment {
    GElf_Phdr header;
    std::size_t index; // in the program header table: the first that holds a section wins
    // The farthest any segment up to this one in the sorted order reaches in
    // the file: no segment before it holds a section that starts there.
    GElf_Off reach;
};

GElf_Off endInFile(const GElf_Phdr& segment) {
    return segment.p_offset > ~GElf_Off{0} - segment.p_filesz ? ~GElf_Off{0}
                                                              : segment.p_offset + segment.p_filesz;
}

// Some linkers leave every physical address 0; then, as objcopy takes it,
// they say nothing and the run addresses place the sections.
bool anyPhysicalAddress(Elf* elf) {
    std::size_t segments = 0;
    if (elf_getphdrnum(elf, &segments) != 0) return false;
    for (std::size_t i = 0; i < segments; ++i) {
        GElf_Phdr segment;
        if (gelf_getphdr(elf, static_cast<int>(i), &segment) != nullptr && segment.p_paddr != 0)
            return true;
    }
    return false;
}

// Whether the name is in a list of patterns: one matches, and no "!" one.
bool listed(const std::vector<std::string>& patterns, const char* name) {
    bool matched = false;
    for (const std::string& pattern : patterns) {
        const bool negated = pattern.size() > 1 && pattern[0] == '!';
        if (fnmatch(pattern.c_str() + (negated ? 1 : 0), name, 0) != 0) continue;
        if (negated) return false;
        matched = true;
    }
    return matched;
}

const char* nameOf(Elf* elf, const GElf_Shdr& section) {
    std::size_t names = 0;
    if (elf_getshdrstrndx(elf, &names) != 0) return "";
    const char* name = elf_strptr(elf, names, section.sh_name);
    return name != nullptr ? name : "";
}

std::vector<Segment> loadableSegments(Elf* elf) {
    std::vector<Segment> segments;
    std::size_t count = 0;
    if (elf_getphdrnum(elf, &count) != 0) return segments;
    for (std::size_t i = 0; i < count; ++i) {
        GElf_Phdr header;
        if (gelf_getphdr(elf, static_cast<int>(i), &header) != nullptr && header.p_type == PT_LOAD)
            segments.push_back({header, i, 0});
    }
    std::sort(segments.begin(), segments.end(), [](const Segment& a, const Segment& b) {
        return a.header.p_offset < b.header.p_offset ||
               (a.header.p_offset == b.header.p_offset && a.index < b.index);
    });
    GElf_Off reach = 0;
    for (Segment& s : segments) s.reach = reach = std::max(reach, endInFile(s.header));
    return segments;
}

bool holds(const GElf_Phdr& segment, const GElf_Shdr& section) {
    const bool inFile =
        section.sh_offset >= segment.p_offset &&
        section.sh_offset - segment.p_offset < segment.p_filesz &&
        section.sh_size <= segment.p_filesz - (section.sh_offset - segment.p_offset);
    const bool inMemory =
        section.sh_addr >= segment.p_vaddr && section.sh_addr - segment.p_vaddr < segment.p_memsz;
    return inFile && inMemory;
}

// The segment that holds a section's file contents and its address, the
// first in the program header table of those that do. Only segments that
// start at or before the section in the file, and reach past its start, can:
// the search goes back from the last that starts there while any does, a
// segment or two in a linked file, whose segments do not overlap in it.
const GElf_Phdr* segmentOf(const std::vector<Segment>& segments, const GElf_Shdr& section) {
    auto it = std::upper_bound(
        segments.begin(), segments.end(), section.sh_offset,
        [](GElf_Off offset, const Segment& s) { return offset < s.header.p_offset; });
    const Segment* found = nullptr;
    while (it != segments.begin() && std::prev(it)->reach > section.sh_offset) {
        const Segment& s = *--it;
        if (holds(s.header, section) && (found == nullptr || s.index < found->index)) found = &s;
    }
    return found != nullptr ? &found->header : nullptr;
}

// The address a section is loaded at: its place in the segment that holds its
// file contents, moved as that segment's physical address is from its virtual
// one; its own address when no segment holds it. wraps when that address
// passes 64 bits, and address is then the segment's physical address.
struct Load {
    GElf_Addr address;
    bool wraps;
};

Load loadAddress(const std::vector<Segment>& segments, const GElf_Shdr& section) {
    const GElf_Phdr* segment = segmentOf(segments, section);
    if (segment == nullptr) return {section.sh_addr, false};
    const GElf_Addr into = section.sh_addr - segment->p_vaddr;
    if (segment->p_paddr > ~GElf_Addr{0} - into) return {segment->p_paddr, true};
    return {segment->p_paddr + into, false};
}

// A file too large to read into memory is refused as it is read: its size
// said so before, unless it grew.
bool readAll(InFile& in, std::vector<char>& bytes, std::uint64_t limit, bool& tooLarge) {
    tooLarge = in.size() > limit;
    if (tooLarge) return true;
    // Room for what the file's size says, grown with what is read.
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(in.size(), limit)) + 1);
    std::size_t got = 0;
    for (std::size_t n; (n = in.read(bytes.data() + got, bytes.size() - got)) != 0;) {
        got += n;
        if (got > limit) {
            tooLarge = true;
            return true;
        }
        if (got == bytes.size())
            bytes.resize(static_cast<std::size_t>(
                std::min<std::uint64_t>(2 * std::uint64_t{bytes.size()}, limit + 1)));
    }
    bytes.resize(got);
    return !in.failed();
}

// A file that no linker made into a program: an object file, or one without
// program headers whose sections all lie at 0.
bool notLinked(Elf* elf, const GElf_Ehdr& header) {
    if (header.e_type == ET_REL) return true;
    std::size_t segments = 0;
    if (elf_getphdrnum(elf, &segments) != 0 || segments != 0) return false;
    bool loads = false;
    for (Elf_Scn* scn = nullptr; (scn = elf_nextscn(elf, scn)) != nullptr;) {
        GElf_Shdr section;
        if (gelf_getshdr(scn, &section) == nullptr || (section.sh_flags & SHF_ALLOC) == 0 ||
            section.sh_type == SHT_NOBITS || section.sh_size == 0)
            continue;
        if (section.sh_addr != 0) return false;
        loads = true;
    }
    return loads;
}

// Whether the section header table lies whole inside the file, as the ELF
// header tells it (libelf gives no sections at all of one cut short). A count
// of 0 with a table says the count is in the table's first entry.
bool sectionTableWhole(const GElf_Ehdr& header, std::size_t fileSize) {
    if (header.e_shoff == 0) return true;
    const std::uint64_t entries = header.e_shnum != 0 ? header.e_shnum : 1;
    const std::uint64_t need = entries * header.e_shentsize;
    return header.e_shoff <= fileSize && need <= fileSize - header.e_shoff;
}

// "section 3 (.text)", as messages name a section.
std::string sectionName(Elf* elf, Elf_Scn* scn, const GElf_Shdr& section) {
    const char* name = nameOf(elf, section);
    std::string what = "section " + std::to_string(elf_ndxscn(scn));
    if (*name != '\0') what += std::string(" (") + name + ")";
    return what;
}

} // namespace

bool looksLikeElf(const char* head, std::size_t n) {
    return n >= SELFMAG && std::memcmp(head, ELFMAG, SELFMAG) == 0;
}

bool sectionChosen(const SectionChoice& choice, const char* name) {
    if (!choice.only.empty() && !listed(choice.only, name)) return false;
    return !listed(choice.remove, name);
}

Result buildFromElf(Image& image, InFile& in, const BuildOptions& options,
                    const SectionChoice& sections) {
    std::vector<char> bytes;
    bool tooLarge = false;
    if (!readAll(in, bytes, kMaxElfBytes, tooLarge)) return kFileError;
    if (tooLarge)
        return refuse(options, "is larger than " + std::to_string(kMaxElfBytes >> 20) +
                                   " MiB, more than an ELF file is read into memory");
    if (elf_version(EV_CURRENT) == EV_NONE) return refuse(options, "libelf: " + libelfSays());
    const ElfHandle elf(elf_memory(bytes.data(), bytes.size()));
    if (!elf || elf_kind(elf.get()) != ELF_K_ELF)
        return refuse(options, "not an ELF file libelf can read");
    GElf_Ehdr header;
    if (gelf_getehdr(elf.get(), &header) == nullptr)
        return refuse(options, "the ELF header: " + libelfSays());
    if (!sectionTableWhole(header, bytes.size()))
        return refuse(options, "its section header table is cut short or damaged");
    if (notLinked(elf.get(), header))
        return refuse(options, "is not linked (an object file); link it first");

    const std::vector<Segment> segments = loadableSegments(elf.get());
    ImageBuilder builder(image, options);
    const bool physical = anyPhysicalAddress(elf.get());
    bool loaded = false;
    for (Elf_Scn* scn = nullptr; (scn = elf_nextscn(elf.get(), scn)) != nullptr;) {
        GElf_Shdr section;
        if (gelf_getshdr(scn, &section) == nullptr)
            return refuse(options, "a section header: " + libelfSays());
        if ((section.sh_flags & SHF_ALLOC) == 0 || section.sh_type == SHT_NOBITS ||
            section.sh_size == 0)
            continue;
        if (sections.chooses() && !sectionChosen(sections, nameOf(elf.get(), section))) continue;
        const std::string what = sectionName(elf.get(), scn, section);
        const Elf_Data* data = elf_rawdata(scn, nullptr);
        if (data == nullptr || data->d_size != section.sh_size)
            return refuse(options, what + "'s contents: " + libelfSays());
        const ImageBuilder::Part part{0, static_cast<std::uint32_t>(elf_ndxscn(scn)), what};
        const Load at = physical ? loadAddress(segments, section) : Load{section.sh_addr, false};
        const Result put =
            at.wraps ? builder.pastTop(at.address, part)
                     : builder.put(at.address, static_cast<const unsigned char*>(data->d_buf),
                                   data->d_size, part);
        if (put != kOk) return put;
        loaded = true;
    }
    if (!loaded)
        return refuse(options, sections.chooses()
                                   ? "an ELF file with nothing to load in the sections chosen"
                                   : "an ELF file with nothing to load");
    if (header.e_entry != 0) {
        const Result start = builder.startAt(header.e_entry, 0);
        if (start != kOk) return start;
    }
    return builder.finish();
}

std::vector<std::string> elfSectionNames(InFile& in) {
    std::vector<char> bytes;
    bool tooLarge = false;
    if (!readAll(in, bytes, kMaxElfBytes, tooLarge) || tooLarge) return {};
    if (elf_version(EV_CURRENT) == EV_NONE) return {};
    const ElfHandle elf(elf_memory(bytes.data(), bytes.size()));
    GElf_Ehdr header;
    if (!elf || elf_kind(elf.get()) != ELF_K_ELF || gelf_getehdr(elf.get(), &header) == nullptr ||
        !sectionTableWhole(header, bytes.size()))
        return {};
    std::vector<std::string> names;
    for (Elf_Scn* scn = nullptr; (scn = elf_nextscn(elf.get(), scn)) != nullptr;) {
        GElf_Shdr section;
        const std::size_t index = elf_ndxscn(scn);
        if (gelf_getshdr(scn, &section) == nullptr) continue;
        if (names.size() <= index) names.resize(index + 1);
        names[index] = nameOf(elf.get(), section);
    }
    return names;
}

} // namespace pelrec
