// SPDX-License-Identifier: MIT
// Images built from any records, written back in every layout and read again:
// the image and its start address come back as they were. A leading byte picks
// the input's format, a base, a crop and the bytes a record. The same bytes go
// through the memory formats' readers and writers too.
#include "harness.h"
#include "image/carray.h"
#include "image/dump.h"
#include "image/fpgamemory.h"
#include "image/imagebuild.h"
#include "image/imagewrite.h"
#include "image/titxt.h"
#include "image/vmem.h"

#include <sys/mman.h>
#include <unistd.h>

using namespace pelrec;
using namespace pelrec::fuzzing;

namespace {

// A file in memory, rewound for each use.
class MemoryFile {
  public:
    // Makes an anonymous file in memory; the test stops here if one cannot be made.
    MemoryFile() : fd_(::memfd_create("image", 0)) { require(fd_ >= 0, "no memory file"); }
    // Closes only this object's own descriptor; the duplicates handed out below are passed to
    // FileDescriptor.
    ~MemoryFile() { ::close(fd_); }
    // Copying is deleted so that no two objects ever close the same descriptor.
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // A duplicate descriptor shares its file offset with fd_, so after the truncate and rewind
    // anything written through it starts at byte 0.
    FileDescriptor emptied() const {
        require(::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0, "cannot empty");
        return FileDescriptor(::dup(fd_));
    }
    // Seeking to the end gives the size for InFile; rewinding afterwards makes the shared offset
    // start the read at byte 0.
    InFile reader(InputMode mode) const {
        const off_t size = ::lseek(fd_, 0, SEEK_END);
        require(size >= 0 && ::lseek(fd_, 0, SEEK_SET) == 0, "cannot rewind");
        return InFile(FileDescriptor(::dup(fd_)), mode, static_cast<std::uint64_t>(size));
    }
    // Replaces the whole contents of the file with the given bytes.
    void write(const std::uint8_t* data, std::size_t size) const {
        FileDescriptor fd = emptied();
        require(::write(fd.get(), data, size) == static_cast<ssize_t>(size), "cannot write");
    }

  private:
    int fd_;
};

// Intel HEX is read in text mode and S-records in binary mode. Records are taken until the first
// result other than kOk, and finish runs only when every take succeeded.
Result build(Image& image, const MemoryFile& file, Format format, const BuildOptions& options) {
    InFile in = file.reader(format == Format::Intel ? InputMode::Text : InputMode::Binary);
    ImageBuilder builder(image, options);
    Result result = kOk;
    // A generic lambda, so each reader is driven with its own record type, passed in by value.
    const auto drive = [&](auto& reader, auto record) {
        while (result == kOk && reader.next(record)) result = builder.take(record);
        if (result == kOk) result = builder.finish();
    };
    if (format == Format::Intel) {
        IntelReader reader(in, IntelDecoder(options.base));
        drive(reader, IntelRecord{});
    } else {
        SRecordReader reader(in, SRecordDecoder(options.base));
        drive(reader, SRecord{});
    }
    return result;
}

// Compares the two range lists pairwise, in order, by their first and last addresses and then by
// their bytes.
bool sameContents(const Image& a, const Image& b) {
    const auto& x = a.ranges();
    const auto& y = b.ranges();
    if (x.size() != y.size()) return false;
    for (std::size_t i = 0; i < x.size(); ++i)
        if (x[i].first != y[i].first || x[i].last != y[i].last ||
            std::memcmp(x[i].data, y[i].data, x[i].size()) != 0)
            return false;
    return true;
}

// The same bytes as TI-TXT and as a Verilog memory of the selector's word: what
// reads is written back and reads as the same image; the writers of the other
// memory formats take it too.
void checkMemoryFormats(const MemoryFile& input, const MemoryFile& output, std::uint8_t selector) {
    // Bits 4 and 5 of the selector pick a word width of 1, 2, 4 or 8 bytes, and bit 6 picks
    // little-endian order. For example, 0x70 gives (7 & 3) = 3, so width 8, and the set bit 0x40
    // makes it Little.
    const WordShape shape{1 << ((selector >> 4) & 3),
                          (selector & 0x40) != 0 ? WordOrder::Little : WordOrder::Big};
    for (const bool vmem : {false, true}) {
        Image image;
        Result result = kOk;
        {
            InFile in = input.reader(InputMode::Binary);
            result = vmem ? buildFromVmem(image, in, {}, shape) : buildFromTiTxt(image, in, {});
        }
        require(oneOf(result, {kOk, kAddressError}),
                "a memory reader gave a result other than 0 or 5");
        // An address error is an accepted refusal, and it leaves nothing to write back.
        if (result != kOk) continue;
        WordFill filled;
        {
            OutFile out(output.emptied(), OutputMode::Binary);
            if (vmem)
                filled = writeVmem(image, out, shape, 0xFF);
            else
                writeTiTxt(image, out);
            require(out.close(), "cannot write the memory file");
        }
        Image back;
        {
            InFile in = output.reader(InputMode::Binary);
            result = vmem ? buildFromVmem(back, in, {}, shape) : buildFromTiTxt(back, in, {});
        }
        require(result == kOk, "our memory file does not read back");
        // Contents are compared only when writeVmem reports no partly filled word; TI-TXT leaves
        // filled as it was constructed.
        if (filled.partial == 0)
            require(sameContents(back, image), "a memory file gave another image");
        const auto& ranges = image.ranges();
        // Only non-empty images ending at or below 0x100000 reach the writers below; those writers
        // are checked only to run and close, and their output is never read back.
        if (ranges.empty() || ranges.back().last > (1u << 20)) continue;
        OutFile out(output.emptied(), OutputMode::Binary);
        writeMif(image, out, shape, memoryDepth(image, shape.width, 0), 0);
        writeCoe(image, out, shape, memoryDepth(image, shape.width, 0), 0);
        writeCArray(image, out, "fuzz");
        dumpImage(image, [&](std::string_view line) { out.write(line.data(), line.size()); });
        require(out.close(), "cannot write the memory formats");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // Static, so both memory files are made once and reused for every input.
    static const MemoryFile input, output;
    const std::uint8_t selector = data[0];
    // Bit 0 picks the input format, bits 1 and 2 a base, bit 3 the crops, and the high nibble the
    // record length; checkMemoryFormats reads bits 4 to 6 again as the word shape.
    const Format format = (selector & 1) != 0 ? Format::Motorola : Format::Intel;
    static constexpr std::uint32_t kBases[4] = {0, 0x100, 0x08000000, 0xFFFFFF00};
    // The base comes from bits 1 and 2. For example, selector 0x05 gives (5 >> 1) & 3 = 2, which
    // picks 0x08000000.
    BuildOptions options{0, kBases[(selector >> 1) & 3], {}, nullptr};
    if ((selector & 0x08) != 0) options.crops = {{0x10, 0x3F}, {0x08000000, 0x0800FFFF}};
    // The high nibble scales the length: 0x10 gives 18, and 0xF0 gives 1 + 15 * 17 = 256.
    const int recordBytes = 1 + (selector >> 4) * 17; // 1 to 256: 256 stands for 255

    input.write(data + 1, size - 1);
    checkMemoryFormats(input, output, selector);
    // The command's guess of the memory texts looks at any start of a file.
    const std::string_view head(reinterpret_cast<const char*>(data + 1), size - 1);
    // The results are discarded; all that is checked is that the guesses run without fault on any
    // head of a file.
    static_cast<void>(looksLikeTiTxt(head));
    static_cast<void>(looksLikeVmem(head));
    Image image;
    const Result result = build(image, input, format, options);
    require(oneOf(result, {kOk, kAddressError}), "building gave a result other than 0 or 5");
    if (result != kOk) return 0;
    for (const Range& r : image.ranges()) require(r.first <= r.last, "a range runs backwards");

    // The Intel record length is capped at kMaxIntelRecordBytes.
    const int intelBytes = std::min(recordBytes, kMaxIntelRecordBytes);
    for (const auto addressing : {IntelAddressing::Auto, IntelAddressing::Linear}) {
        {
            OutFile out(output.emptied(), OutputMode::Text);
            writeIntel(image, out, *intelAddressing(image, addressing), intelBytes);
            require(out.close(), "cannot write the Intel HEX");
        }
        Image back;
        // The file is read back with default options, with no base and no crop, so it must rebuild
        // the image exactly.
        require(build(back, output, Format::Intel, {}) == kOk, "our Intel HEX does not read back");
        require(sameContents(back, image), "Intel HEX gave another image");
        require(back.start() == image.start(), "Intel HEX gave another start address");
        require(back.conflicts().empty(), "our Intel HEX overlaps itself");
    }
    // Any type for which sRecordType returns nothing for this image is skipped.
    for (int type = 0; type <= 3; ++type) {
        const auto resolved = sRecordType(image, type);
        if (!resolved) continue;
        {
            OutFile out(output.emptied(), OutputMode::Binary);
            // The record length is capped at the most that the chosen type allows.
            writeSRecords(image, out, *resolved, std::min(recordBytes, maxSRecordBytes(*resolved)));
            require(out.close(), "cannot write the S-records");
        }
        Image back;
        require(build(back, output, Format::Motorola, {}) == kOk, "our S-records do not read back");
        require(sameContents(back, image), "S-records gave another image");
        // A terminator's address 0 reads as no start address.
        const auto start = image.start() == 0u ? std::nullopt : image.start();
        require(back.start() == start, "S-records gave another start address");
        // The records written must not overlap one another when read back.
        require(back.conflicts().empty(), "our S-records overlap themselves");
    }
    return 0;
}
