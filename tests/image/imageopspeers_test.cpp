// SPDX-License-Identifier: MIT
// The operations on images against peers that do the same: srec_cat's -split
// and -unsplit, objcopy's --interleave and --reverse-bytes, python's zlib.crc32
// and sum, srec_cat's -crc32 and -checksum filters.
#include "image/imageops.h"
#include "image/imagewrite.h"
#include "image/memorysize.h"
#include "imagefiles.h"
#include "peerrun.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace pelrec {
namespace {

using testing::hexAddress;
using testing::operator<<;
using testing::quoted;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Same seed, same bytes, so every run feeds the peers the same data; callers pick distinct seeds
// for distinct contents.
std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    return bytes;
}

// One range holding the bytes from at, put with default options.
Image binaryImage(const std::string& bytes, std::uint32_t at = 0) {
    Image image;
    image.put(at, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), {});
    return image;
}

// What a binary output of the image from first holds, size bytes of it.
std::string binaryOf(const Image& image, std::uint32_t first, std::uint64_t size,
                     unsigned char fill = 0xFF) {
    // Gaps inside the window come back as fill, as they would in the written file.
    const auto bytes = windowBytes(image, first, memorySize(size), fill);
    return std::string(bytes.begin(), bytes.end());
}

struct LaneShape {
    const char* name;
    int lanes, width;
};

const LaneShape kLaneShapes[] = {
    {"TwoBytewide", 2, 1},
    {"TwoWordwide", 2, 2},
    {"FourBytewide", 4, 1},
    {"FourWordwide", 4, 2},
};

// Each shape gets a fresh temporary directory holding a 64 KiB random ROM (seed 64) as rom.bin;
// 0x10000 divides evenly by 2 and 4 lanes, so each lane gets 0x8000 or 0x4000 bytes of whole
// words.
class LanePeers : public ::testing::TestWithParam<LaneShape> {
  protected:
    TempDir dir_;
    const std::string rom_ = randomBytes(0x10000, 64); // a 64k image
    const std::string romFile_ = dir_ / "rom.bin";
};

TEST_P(LanePeers, SplitAsSrecCatAndObjcopyDo) {
    const auto [name, lanes, width] = GetParam();
    writeFile(romFile_, rom_);
    const auto split = splitLanes(binaryImage(rom_), 0, lanes, width);
    ASSERT_TRUE(split);
    const std::size_t laneBytes = rom_.size() / static_cast<std::size_t>(lanes);
    for (int k = 0; k < lanes; ++k) {
        SCOPED_TRACE("lane " + std::to_string(k));
        const std::string ours = binaryOf((*split)[static_cast<std::size_t>(k)], 0, laneBytes);
        // Both peers count in bytes: a stride of lanes words, the lane's first byte in it.
        const std::string stride = std::to_string(lanes * width), at = std::to_string(k * width);
        const std::string lane = " " + stride + " " + at + " " + std::to_string(width);
        // Comparing with == inside EXPECT_TRUE makes a failure report only which lane differs, not
        // its bytes.
        EXPECT_TRUE(testing::runPeer(dir_, "srec_cat " + quoted(romFile_) + " -binary -split" +
                                               lane + " -o - -binary")
                        .out == ours);
        const std::string objcopied = dir_ / "lane.bin";
        // objcopy writes its lane to lane.bin, which is read back for the comparison.
        testing::runPeer(dir_, "objcopy -I binary -O binary --interleave=" + stride + " --byte=" +
                                   at + " --interleave-width=" + std::to_string(width) + " " +
                                   quoted(romFile_) + " " + quoted(objcopied));
        EXPECT_TRUE(readFile(objcopied) == ours);
    }
}

TEST_P(LanePeers, JoinAsSrecCatUnsplits) {
    const auto [name, lanes, width] = GetParam();
    std::vector<Image> laneImages;
    std::string command = "srec_cat";
    for (int k = 0; k < lanes; ++k) {
        // Each lane is 16 KiB seeded by its index; srec_cat gets one -unsplit per lane file with
        // the stride, offset and width split uses, and the joined image is compared over lanes *
        // 16 KiB from 0.
        const std::string bytes = randomBytes(0x4000, static_cast<unsigned>(k));
        const std::string file = dir_ / ("lane" + std::to_string(k) + ".bin");
        writeFile(file, bytes);
        laneImages.push_back(binaryImage(bytes));
        command += " " + quoted(file) + " -binary -unsplit " + std::to_string(lanes * width) + " " +
                   std::to_string(k * width) + " " + std::to_string(width);
    }
    const auto joined = joinLanes(laneImages, 0, width);
    ASSERT_TRUE(joined);
    EXPECT_TRUE(testing::runPeer(dir_, command + " -o - -binary").out ==
                binaryOf(*joined, 0, 0x4000u * static_cast<unsigned>(lanes)));
}

INSTANTIATE_TEST_SUITE_P(Shapes, LanePeers, ::testing::ValuesIn(kLaneShapes), testing::rowName);

TEST(SwapPeers, ReverseBytesAsObjcopyDoes) {
    TempDir dir;
    const std::string rom = randomBytes(0x1000, 4), in = dir / "in.bin", out = dir / "out.bin";
    writeFile(in, rom);
    for (int width : {2, 4}) {
        // 0x08000000 is a multiple of 4, so words by address line up with objcopy's words by file
        // offset; 0x1000 bytes is whole words of 2 and 4, leaving no part word.
        Image image = binaryImage(rom, 0x08000000);
        swapBytes(image, width);
        testing::runPeer(dir, "objcopy -I binary -O binary --reverse-bytes=" +
                                  std::to_string(width) + " " + quoted(in) + " " + quoted(out));
        EXPECT_TRUE(binaryOf(image, 0x08000000, rom.size()) == readFile(out)) << width;
    }
}

// Over a binary output with gaps of fill: python reads the file we would write.
TEST(SumPeers, CrcAndSumsAsPythonComputesThem) {
    TempDir dir;
    // Two ranges leave gaps before, between and after them in the 64 KiB window. Python reads that
    // window written with each fill, so its crc32 must match, and its plain sum reduced mod 65536
    // and 256 must match sum16 and sum8.
    Image image = binaryImage(randomBytes(0x3000, 5), 0x100);
    const std::string more = randomBytes(0x123, 6);
    image.put(0x8000, reinterpret_cast<const unsigned char*>(more.data()), more.size(), {});
    const unsigned char kFills[] = {0x00, 0xFF};
    for (const unsigned char fill : kFills) {
        const std::string file = dir / "rom.bin";
        writeFile(file, binaryOf(image, 0, 0x10000, fill));
        // Python prints the CRC and the sum separated by one space; the CRC is compared as decimal
        // text and the sum parsed as a number.
        const std::string said =
            testing::runPeer(dir, "python3 -c \"import sys, zlib; d = open(sys.argv[1], 'rb')"
                                  ".read(); print(zlib.crc32(d), sum(d))\" " +
                                      quoted(file))
                .out;
        const Sums sums = sumsOf(image, 0, 0x10000, fill);
        const std::uint64_t sum = std::stoull(said.substr(said.find(' ') + 1));
        EXPECT_EQ(said.substr(0, said.find(' ')), std::to_string(sums.crc32));
        EXPECT_EQ(sum % 65536, sums.sum16);
        EXPECT_EQ(sum % 256, sums.sum8);
    }
}

struct ChecksumPeer {
    const char* name;
    ChecksumKind kind;
    const char* filter; // srec_cat's, with ADDR for the place
};

// ADDR is replaced by the checksum address in hex before srec_cat runs.
const ChecksumPeer kChecksumPeers[] = {
    {"Crc32LittleEndian", ChecksumKind::Crc32Le, "-crc32-l-e ADDR"},
    {"Crc32BigEndian", ChecksumKind::Crc32Be, "-crc32-b-e ADDR"},
    {"Sum16LittleEndian", ChecksumKind::Sum16Le, "-checksum-positive-l-e ADDR 2 1"},
    {"Sum16BigEndian", ChecksumKind::Sum16Be, "-checksum-positive-b-e ADDR 2 1"},
};

class ChecksumPeers : public ::testing::TestWithParam<ChecksumPeer> {};

// srec_cat sums all the data it has, so the data runs from 0 up to the place.
TEST_P(ChecksumPeers, InsertAsSrecCatDoes) {
    TempDir dir;
    const std::string in = dir / "in.bin";
    // Each size is both the ROM's length and its seed, and puts the checksum right after the data,
    // in a gap, so insertChecksum must not refuse.
    for (std::uint32_t at : {1u, 0x7FFCu, 0x10000u}) {
        const std::string rom = randomBytes(at, at);
        writeFile(in, rom);
        Image image = binaryImage(rom);
        ASSERT_FALSE(insertChecksum(image, GetParam().kind, at, 0, 0xFF));
        std::string filter = GetParam().filter;
        filter.replace(filter.find("ADDR"), 4, hexAddress(at));
        // srec_cat's output ends with the checksum, so our window is cut to at plus the checksum's
        // own length, 4 bytes for a CRC and 2 for a sum.
        EXPECT_TRUE(
            binaryOf(image, 0, at + 4u)
                .substr(0, at + static_cast<std::size_t>(checksumBytes(GetParam().kind))) ==
            testing::runPeer(dir, "srec_cat " + quoted(in) + " -binary " + filter + " -o - -binary")
                .out)
            << hexAddress(at);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChecksumPeers, ::testing::ValuesIn(kChecksumPeers),
                         testing::rowName);

// One image in two formats compares equal; one byte changed at the first or the
// last address of the ROM is the one difference.
TEST(ComparePeers, EqualAcrossFormatsAndOneByteAtEitherEnd) {
    const std::string rom = randomBytes(0x10000, 7);
    const Image binary = binaryImage(rom);
    // The ROM written as Intel hex and read back through the command's reader and builder must
    // match the binary image with no differences.
    const std::string hex = testing::writtenTo(
        OutputMode::Text, [&](OutFile& out) { writeIntel(binary, out, IntelAddressing::Auto); });
    const testing::Built fromHex = testing::build(testing::Text::Intel, hex, {});
    ASSERT_EQ(fromHex.result, kOk);
    EXPECT_TRUE(compareImages(binary, fromHex.image, std::nullopt).differences.empty());
    // Complementing flips every bit, so each changed ROM differs at exactly the first or the last
    // address of the 64 KiB.
    for (std::size_t at : {std::size_t{0}, rom.size() - 1}) {
        std::string changed = rom;
        changed[at] = static_cast<char>(~changed[at]);
        const auto d = compareImages(binary, binaryImage(changed), std::nullopt).differences;
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].first, at);
        EXPECT_EQ(d[0].last, at);
    }
}

} // namespace
} // namespace pelrec
