// SPDX-License-Identifier: MIT
#include "image/elfimage.h"

#include <gelf.h>
#include <libelf.h>

#include <fnmatch.h>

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

// The address a section is loaded at: its place in the segment that holds its
// file contents, moved as that segment's physical address is from its virtual
// one; its own address when no segment holds it.
GElf_Addr loadAddress(Elf* elf, const GElf_Shdr& section) {
    std::size_t segments = 0;
    if (elf_getphdrnum(elf, &segments) != 0) return section.sh_addr;
    for (std::size_t i = 0; i < segments; ++i) {
        GElf_Phdr segment;
        if (gelf_getphdr(elf, static_cast<int>(i), &segment) == nullptr ||
            segment.p_type != PT_LOAD)
            continue;
        const bool inFile =
            section.sh_offset >= segment.p_offset &&
            section.sh_offset - segment.p_offset < segment.p_filesz &&
            section.sh_size <= segment.p_filesz - (section.sh_offset - segment.p_offset);
        const bool inMemory = section.sh_addr >= segment.p_vaddr &&
                              section.sh_addr - segment.p_vaddr < segment.p_memsz;
        if (inFile && inMemory) return segment.p_paddr + (section.sh_addr - segment.p_vaddr);
    }
    return section.sh_addr;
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

const char* sectionName(Elf* elf, const GElf_Shdr& section) {
    std::size_t names = 0;
    if (elf_getshdrstrndx(elf, &names) != 0) return "";
    const char* name = elf_strptr(elf, names, section.sh_name);
    return name != nullptr ? name : "";
}

bool readAll(InFile& in, std::vector<char>& bytes) {
    bytes.resize(in.size() + 1);
    std::size_t got = 0;
    for (std::size_t n; (n = in.read(bytes.data() + got, bytes.size() - got)) != 0;) {
        got += n;
        if (got == bytes.size()) bytes.resize(2 * bytes.size());
    }
    bytes.resize(got);
    return !in.failed();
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
    if (!readAll(in, bytes)) return kFileError;
    if (elf_version(EV_CURRENT) == EV_NONE) return refuse(options, "libelf: " + libelfSays());
    const ElfHandle elf(elf_memory(bytes.data(), bytes.size()));
    if (!elf || elf_kind(elf.get()) != ELF_K_ELF)
        return refuse(options, "not an ELF file libelf can read");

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
        if (sections.chooses() && !sectionChosen(sections, sectionName(elf.get(), section)))
            continue;
        const Elf_Data* data = elf_rawdata(scn, nullptr);
        if (data == nullptr || data->d_size != section.sh_size)
            return refuse(options, "section " + std::to_string(elf_ndxscn(scn)) +
                                       "'s contents: " + libelfSays());
        const Result put =
            builder.put(physical ? loadAddress(elf.get(), section) : section.sh_addr,
                        static_cast<const unsigned char*>(data->d_buf), data->d_size, 0);
        if (put != kOk) return put;
        loaded = true;
    }
    if (!loaded)
        return refuse(options, sections.chooses()
                                   ? "an ELF file with nothing to load in the sections chosen"
                                   : "an ELF file with nothing to load");
    GElf_Ehdr header;
    if (gelf_getehdr(elf.get(), &header) == nullptr)
        return refuse(options, "the ELF header: " + libelfSays());
    if (header.e_entry != 0) {
        const Result start = builder.startAt(header.e_entry, 0);
        if (start != kOk) return start;
    }
    return builder.finish();
}

} // namespace pelrec
