// SPDX-License-Identifier: MIT
// ELF64 files written byte by byte, for what no toolchain makes: sections at
// addresses that wrap past 64 bits, segments whose physical address does, a
// header table cut short, many thousands of one-byte sections.
#ifndef PELREC_TESTS_HANDELF_H
#define PELREC_TESTS_HANDELF_H

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pelrec::testing {

struct HandSection {
    std::uint64_t address;
    std::string bytes;
    std::string name;
};

// A PT_LOAD segment over sections first .. first + count - 1, whose contents
// lie one after another in the file: it starts below bytes before the first
// one, in the file and in virtual addresses; its physical address as given.
struct HandSegment {
    std::size_t first;
    std::size_t count;
    std::uint64_t physical;
    std::uint64_t below = 0;
};

struct HandElf {
    std::vector<HandSection> sections = {};
    std::vector<HandSegment> segments = {};
    std::uint16_t type = ET_EXEC;
    std::uint64_t entry = 0;
};

template <class T> void append(std::string& file, const T& value) {
    file.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// The file: header, program headers, section contents, their names, section
// headers (the null one, the sections, the names).
inline std::string handMadeElf(const HandElf& elf) {
    const std::size_t phoff = sizeof(Elf64_Ehdr);
    std::size_t at = phoff + elf.segments.size() * sizeof(Elf64_Phdr);
    std::vector<std::size_t> offsets;
    std::string contents;
    std::string names(1, '\0');
    std::vector<std::size_t> nameAt;
    for (const HandSection& s : elf.sections) {
        offsets.push_back(at + contents.size());
        contents += s.bytes;
        nameAt.push_back(names.size());
        names += s.name + '\0';
    }
    const std::size_t namesName = names.size();
    names += std::string(".shstrtab") + '\0';
    const std::size_t namesOffset = at + contents.size();
    const std::size_t shoff = namesOffset + names.size();

    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = elf.type;
    header.e_machine = EM_X86_64;
    header.e_version = EV_CURRENT;
    header.e_entry = elf.entry;
    header.e_phoff = elf.segments.empty() ? 0 : phoff;
    header.e_shoff = shoff;
    header.e_ehsize = sizeof(Elf64_Ehdr);
    header.e_phentsize = sizeof(Elf64_Phdr);
    header.e_phnum = static_cast<std::uint16_t>(elf.segments.size());
    header.e_shentsize = sizeof(Elf64_Shdr);
    header.e_shnum = static_cast<std::uint16_t>(elf.sections.size() + 2);
    header.e_shstrndx = static_cast<std::uint16_t>(elf.sections.size() + 1);

    std::string file;
    append(file, header);
    for (const HandSegment& g : elf.segments) {
        Elf64_Phdr p{};
        p.p_type = PT_LOAD;
        p.p_flags = PF_R;
        p.p_offset = offsets[g.first] - g.below;
        p.p_vaddr = elf.sections[g.first].address - g.below;
        p.p_paddr = g.physical;
        p.p_filesz = g.below;
        for (std::size_t i = g.first; i < g.first + g.count; ++i)
            p.p_filesz += elf.sections[i].bytes.size();
        p.p_memsz = p.p_filesz;
        p.p_align = 1;
        append(file, p);
    }
    file += contents;
    file += names;
    append(file, Elf64_Shdr{});
    for (std::size_t i = 0; i < elf.sections.size(); ++i) {
        Elf64_Shdr s{};
        s.sh_name = static_cast<std::uint32_t>(nameAt[i]);
        s.sh_type = SHT_PROGBITS;
        s.sh_flags = SHF_ALLOC;
        s.sh_addr = elf.sections[i].address;
        s.sh_offset = offsets[i];
        s.sh_size = elf.sections[i].bytes.size();
        s.sh_addralign = 1;
        append(file, s);
    }
    Elf64_Shdr strings{};
    strings.sh_name = static_cast<std::uint32_t>(namesName);
    strings.sh_type = SHT_STRTAB;
    strings.sh_offset = namesOffset;
    strings.sh_size = names.size();
    strings.sh_addralign = 1;
    append(file, strings);
    return file;
}

} // namespace pelrec::testing

#endif
