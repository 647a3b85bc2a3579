// SPDX-License-Identifier: MIT
// The memory formats against peers that read and write them: srec_cat reads
// the TI-TXT, Verilog memories and MIF we write, objcopy writes Verilog
// memories we read, and the C compilers take the headers we write, whose
// arrays a small program prints back.
#include "image/carray.h"
#include "image/fpgamemory.h"
#include "image/titxt.h"
#include "image/vmem.h"
#include "peerrun.h"
#include "streams.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

namespace pelrec {
namespace {

using testing::quoted;
using testing::runPeer;

// A sparse image of a few ranges, word-aligned when align is more than 1, so
// that its words are whole.
Image sparseImage(std::uint32_t seed, std::uint32_t align, std::uint32_t maxGap = 0x300) {
    std::mt19937 random(seed);
    Image image;
    std::uint32_t at = std::min<std::uint32_t>(0x100, maxGap) * align;
    for (int i = 0; i < 4; ++i) {
        const std::size_t n = (1 + random() % 40) * align;
        std::vector<unsigned char> bytes(n);
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
        EXPECT_TRUE(image.put(at, bytes.data(), n, {}));
        at += static_cast<std::uint32_t>(n + (1 + random() % maxGap) * align);
    }
    return image;
}

std::string written(const std::function<void(OutFile&)>& write) {
    return testing::writtenTo(OutputMode::Binary, write);
}

class MemoryPeers : public ::testing::Test {
  protected:
    testing::TempDir dir_;
    std::string file(const std::string& name, const std::string& text) {
        const std::string path = dir_ / name;
        testing::writeFile(path, text);
        return path;
    }
    std::string peerImage(const std::string& input) {
        return runPeer(dir_, "srec_cat " + input + testing::kCanonical).out;
    }
};

TEST_F(MemoryPeers, SrecCatReadsOurTiTxt) {
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        const Image image = sparseImage(seed, 1);
        const std::string path =
            file("out.txt", written([&](OutFile& out) { writeTiTxt(image, out); }));
        EXPECT_EQ(peerImage(quoted(path) + " -ti-txt"), testing::canonicalImage(dir_, image));
    }
}

TEST_F(MemoryPeers, SrecCatReadsOurVerilogMemoriesOfEveryWidth) {
    for (int width : {1, 2, 4}) {
        const Image image =
            sparseImage(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(width));
        const std::string path = file("out.vmem", written([&](OutFile& out) {
                                          writeVmem(image, out, {width, WordOrder::Big}, 0xFF);
                                      }));
        EXPECT_EQ(peerImage(quoted(path) + " -vmem"), testing::canonicalImage(dir_, image))
            << width;
    }
}

TEST_F(MemoryPeers, WeReadObjcopysVerilogMemoriesOfEveryWidth) {
    std::mt19937 random(7);
    std::string bytes(3000, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    const std::string binary = file("in.bin", bytes);
    for (int width : {1, 2, 4, 8}) {
        const std::string vmem = dir_ / "objcopy.vmem";
        runPeer(dir_, "objcopy -I binary -O verilog --verilog-data-width=" + std::to_string(width) +
                          " --change-addresses=0x1000 " + quoted(binary) + " " + quoted(vmem));
        const std::string text = testing::readFile(vmem);
        Image image;
        testing::readFrom(text, InputMode::Binary, [&](InFile& in) {
            EXPECT_EQ(buildFromVmem(image, in, {}, {width, WordOrder::Big}), kOk);
        });
        ASSERT_EQ(image.ranges().size(), 1u) << width;
        const Range& r = image.ranges()[0];
        EXPECT_EQ(r.first, 0x1000u) << width;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data), r.size()), bytes) << width;
    }
}

TEST_F(MemoryPeers, SrecCatReadsOurMifOfBytes) {
    // srec_cat takes a run of fill of up to 255 words on one line.
    const Image image = sparseImage(11, 1, 0xFE);
    const std::uint64_t depth = memoryDepth(image, 1, 0);
    const std::string path = file("out.mif", written([&](OutFile& out) {
                                      writeMif(image, out, {1, WordOrder::Big}, depth, 0xA5);
                                  }));
    // The same memory: the image over its gaps of fill from 0 to its depth.
    std::vector<unsigned char> memory(depth, 0xA5);
    for (const Range& r : image.ranges())
        std::copy(r.data, r.data + r.size(), memory.begin() + r.first);
    Image filled;
    EXPECT_TRUE(filled.put(0, memory.data(), memory.size(), {}));
    const std::string expected = testing::canonicalImage(dir_, filled);
    EXPECT_EQ(peerImage(quoted(path) + " -mif"), expected);
}

// The header compiles without a warning in C and C++, and a program built on
// it prints each range back as "ADDRESS: BYTES".
TEST_F(MemoryPeers, CompilersTakeOurHeadersAndPrintTheSameBytes) {
    Image image = sparseImage(5, 1);
    image.setStart(0x123);
    file("fw.h", written([&](OutFile& out) { writeCArray(image, out, "fw"); }));
    const std::string program = file("print.c", R"(#include "fw.h"
#include <stdio.h>
static void show(unsigned long address, const uint8_t* bytes, unsigned long n) {
    unsigned long i;
    printf("%lX:", address);
    for (i = 0; i < n; ++i) printf(" %02X", bytes[i]);
    printf("\n");
}
int main(void) {
    show(FW_0_ADDRESS, fw_0, FW_0_LENGTH);
    show(FW_1_ADDRESS, fw_1, FW_1_LENGTH);
    show(FW_2_ADDRESS, fw_2, FW_2_LENGTH);
    show(FW_3_ADDRESS, fw_3, FW_3_LENGTH);
    printf("%u %lX\n", FW_RANGES, (unsigned long)FW_START);
    return 0;
}
)");
    std::string expected;
    for (const Range& r : image.ranges()) {
        char text[16];
        std::snprintf(text, sizeof text, "%X:", r.first);
        expected += text;
        for (std::size_t i = 0; i < r.size(); ++i) {
            std::snprintf(text, sizeof text, " %02X", r.data[i]);
            expected += text;
        }
        expected += "\n";
    }
    expected += "4 123\n";
    const std::string strict = " -Wall -Wextra -pedantic -Werror ";
    runPeer(dir_, "cc -std=c99" + strict + quoted(program) + " -o " + quoted(dir_ / "print"));
    EXPECT_EQ(runPeer(dir_, quoted(dir_ / "print")).out, expected);
    runPeer(dir_,
            "c++ -x c++ -std=c++17" + strict + quoted(program) + " -o " + quoted(dir_ / "print++"));
    EXPECT_EQ(runPeer(dir_, quoted(dir_ / "print++")).out, expected);
}

} // namespace
} // namespace pelrec
