// SPDX-License-Identifier: MIT
// srec_cat as an independent reader of every image we write: it checks each
// record's checksum, and the memory it reads back must be the image's, byte for
// byte, with the image's start address.
#include "image/imagewrite.h"
#include "imagefiles.h"
#include "peerrun.h"
#include "rows.h"
#include "streams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace pelrec {
namespace {

using testing::operator<<;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

using testing::hexAddress;

testing::PeerOutput run(const TempDir& dir, const std::string& command) {
    return testing::runPeer(dir, command);
}

std::string hex(std::uint32_t value) {
    return hexAddress(value);
}

using testing::canonicalImage;
using testing::kCanonical;

using testing::startSeen;

struct Shape {
    const char* name;
    std::vector<std::pair<std::uint32_t, std::size_t>> ranges; // first, bytes
    std::optional<std::uint32_t> start;
};

// Where addresses are written differently: 64 KiB, 1 MiB and 16 MiB boundaries,
// flash at 0x08000000, metadata far above, the top of the space.
const Shape kShapes[] = {
    {"Low", {{0, 40}}, {}},
    {"Across64KiB", {{0xFFE0, 0x60}, {0x2FFFF, 2}}, 0x100},
    {"Below1MiB", {{0xFFF00, 0x100}}, {}},
    {"Across1MiB", {{0xFFFF0, 0x20}}, 0xFFFF0},
    {"Across16MiB", {{0xFFFFF0, 0x20}}, {}},
    {"Flash", {{0x08000000, 0x1234}, {0x08010000, 5}}, 0x08000195},
    {"FarMetadata", {{0x1000, 0x100}, {0x10001000, 0x40}, {0x90300000, 3}}, 0x1000},
    {"Top", {{0xFFFFFF00, 0x100}}, 0xFFFFFFFF},
};

Image imageOf(const Shape& shape) {
    std::mt19937 random(static_cast<unsigned>(shape.ranges.size()));
    Image image;
    for (const auto& [first, size] : shape.ranges) {
        std::vector<unsigned char> bytes(size);
        for (auto& b : bytes) b = static_cast<unsigned char>(random());
        image.put(first, bytes.data(), bytes.size(), {});
    }
    image.setStart(shape.start);
    return image;
}

class ImagePeers : public ::testing::TestWithParam<Shape> {
  protected:
    void expectReadBack(const std::string& file, const char* format,
                        std::optional<std::uint32_t> start) {
        if (expected_.empty()) expected_ = canonicalImage(dir_, image_);
        EXPECT_EQ(run(dir_, "srec_cat '" + file + "' " + format + kCanonical).out, expected_);
        EXPECT_EQ(startSeen(dir_, file, format), start);
    }

    TempDir dir_;
    const Image image_ = imageOf(GetParam());
    std::string expected_;
};

TEST_P(ImagePeers, ReadOurIntelHex) {
    for (const auto addressing : {IntelAddressing::Auto, IntelAddressing::Linear}) {
        const auto resolved = intelAddressing(image_, addressing);
        ASSERT_TRUE(resolved);
        for (int recordBytes : {1, 16, 32, 255}) {
            const std::string file = dir_ / "out.hex";
            writeFile(file, testing::writtenTo(OutputMode::Text, [&](OutFile& out) {
                          writeIntel(image_, out, *resolved, recordBytes);
                      }));
            SCOPED_TRACE(std::to_string(recordBytes) + " bytes a record");
            expectReadBack(file, "-intel", image_.start());
        }
    }
}

TEST_P(ImagePeers, ReadOurSRecords) {
    for (int type = 0; type <= 3; ++type) {
        const auto resolved = sRecordType(image_, type);
        if (!resolved) continue; // the type cannot reach this image
        for (int recordBytes : {1, 16, 32, maxSRecordBytes(*resolved)}) {
            const std::string file = dir_ / "out.mot";
            writeFile(file, testing::writtenTo(OutputMode::Binary, [&](OutFile& out) {
                          writeSRecords(image_, out, *resolved, recordBytes);
                      }));
            SCOPED_TRACE("S" + std::to_string(*resolved) + ", " + std::to_string(recordBytes) +
                         " bytes a record");
            // A terminator always carries an address; 0 stands for none.
            expectReadBack(file, "-motorola", image_.start().value_or(0));
        }
    }
}

// The bytes of each range of an image, as one string each.
std::vector<std::pair<std::uint32_t, std::string>> contentsOf(const Image& image) {
    std::vector<std::pair<std::uint32_t, std::string>> contents;
    for (const Range& r : image.ranges())
        contents.emplace_back(r.first,
                              std::string(reinterpret_cast<const char*>(r.data), r.size()));
    return contents;
}

// What the peers write from the same memory, srec_cat from the range files and
// objcopy from srec_cat's S-records, reads into the same image.
TEST_P(ImagePeers, WriteWhatWeRead) {
    canonicalImage(dir_, image_); // writes the range files
    std::string inputs;
    for (std::size_t n = 0; n < image_.ranges().size(); ++n)
        inputs += " '" + (dir_ / ("range" + std::to_string(n) + ".bin")) + "' -binary -offset " +
                  hex(image_.ranges()[n].first);
    if (image_.start()) inputs += " -execution-start-address=" + hex(*image_.start());
    const std::string mot = dir_ / "peer.mot";
    run(dir_, "srec_cat" + inputs + " -o '" + mot + "' -motorola");
    const std::string copied = dir_ / "objcopied";
    const struct {
        std::string command;
        testing::Text format;
    } writers[] = {
        {"srec_cat" + inputs + " -o - -intel", testing::Text::Intel},
        {"srec_cat" + inputs + " -o - -intel -output-block-size=16", testing::Text::Intel},
        {"cat '" + mot + "'", testing::Text::Motorola},
        // objcopy replaces the file it writes, so it gets one of its own.
        {"objcopy -I srec -O ihex '" + mot + "' '" + copied + "' && cat '" + copied + "'",
         testing::Text::Intel},
        {"objcopy -I srec -O srec '" + mot + "' '" + copied + "' && cat '" + copied + "'",
         testing::Text::Motorola},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.command);
        const testing::Built built =
            testing::build(writer.format, run(dir_, writer.command).out, {});
        ASSERT_EQ(built.result, kOk);
        EXPECT_EQ(contentsOf(built.image), contentsOf(image_));
        EXPECT_EQ(built.image.start(), image_.start());
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, ImagePeers, ::testing::ValuesIn(kShapes), testing::rowName);

} // namespace
} // namespace pelrec
