// SPDX-License-Identifier: MIT
#include "formats/binaryreader.h"
#include "rows.h"
#include "testfiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelrec {
namespace {

// What readBlocks collects: each block's address in the order delivered, the bytes of all blocks
// joined, and whether the reader reported failure once next stopped.
struct Read {
    std::vector<std::uint64_t> addresses; // of each block
    std::string bytes;                    // all blocks, in order
    bool failed;
};

// Reads a file of the bytes as one that said it had size bytes when opened.
Read readBlocks(const std::string& bytes, std::uint64_t size) {
    // The file holds exactly the given bytes, while the size passed to InFile may differ from it,
    // so an input that grew or shrank after it was opened can be mimicked.
    testing::TempDir dir;
    testing::writeFile(dir / "in", bytes);
    InFile in(openForReading((dir / "in").c_str()), InputMode::Binary, size);
    BinaryReader reader(in);
    Read read{{}, {}, false};
    BinaryBlock block{};
    // next fills the block and returns false once no block is left or the read failed; failed() is
    // asked only after that.
    while (reader.next(block)) {
        read.addresses.push_back(block.address);
        read.bytes.append(reinterpret_cast<const char*>(block.bytes), block.size);
    }
    read.failed = reader.failed();
    return read;
}

struct Case {
    const char* name;
    std::size_t bytes;
    std::uint64_t size; // as the file said when opened
    std::vector<std::uint64_t> addresses;
    bool failed;
};

using testing::operator<<;

// The addresses show blocks of 0x10000 bytes: 0x10001 bytes give a second, one-byte block at
// 0x10000. Where the size says 0x10002, that short block is not delivered and the read fails; 41
// bytes under a size of 40 deliver one block and fail.
const Case kCases[] = {
    {.name = "Empty", .bytes = 0, .size = 0, .addresses = {}, .failed = false},
    {.name = "OneShortBlock", .bytes = 40, .size = 40, .addresses = {0}, .failed = false},
    {.name = "WholeBlocks",
     .bytes = 0x20000,
     .size = 0x20000,
     .addresses = {0, 0x10000},
     .failed = false},
    {.name = "AShortLastBlock",
     .bytes = 0x10001,
     .size = 0x10001,
     .addresses = {0, 0x10000},
     .failed = false},
    {.name = "ShorterThanItsSize",
     .bytes = 0x10001,
     .size = 0x10002,
     .addresses = {0},
     .failed = true},
    {.name = "LongerThanItsSize", .bytes = 41, .size = 40, .addresses = {0}, .failed = true},
};

class BinaryReaderCases : public ::testing::TestWithParam<Case> {};

TEST_P(BinaryReaderCases, DeliversTheInputInBlocksHeldToItsSize) {
    const Case& c = GetParam();
    const std::string bytes = testing::patternBytes(c.bytes);
    const Read read = readBlocks(bytes, c.size);
    EXPECT_EQ(read.addresses, c.addresses);
    EXPECT_EQ(read.failed, c.failed);
    // A failed read may stop before the end, so the joined bytes are compared with the input only
    // where the read succeeds.
    if (!c.failed) {
        EXPECT_TRUE(read.bytes == bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BinaryReaderCases, ::testing::ValuesIn(kCases), testing::rowName);

} // namespace
} // namespace pelrec
