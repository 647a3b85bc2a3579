// SPDX-License-Identifier: MIT
#include "image/imagewrite.h"
#include "pelrec.h"
#include "rows.h"
#include "streams.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace pelrec {
namespace {

using testing::operator<<;

// One piece of an image: the bytes placed from address onward.
struct Bytes {
    std::uint32_t address;
    std::vector<unsigned char> data;
};

// Bytes 0x00, 0x01, ... at an address.
Bytes counting(std::uint32_t address, std::size_t n) {
    // Each byte is its index cast to unsigned char, so past 256 bytes the values wrap to 0x00
    // again; a 300-byte run holds 0x00..0xFF and then 0x00..0x2B.
    Bytes b{address, std::vector<unsigned char>(n)};
    for (std::size_t i = 0; i < n; ++i) b.data[i] = static_cast<unsigned char>(i);
    return b;
}

// Puts the pieces in order and fails the calling test if any put is refused; an empty start leaves
// the image without one, and the Intel rows without .start then carry no start record.
Image imageOf(const std::vector<Bytes>& pieces, std::optional<std::uint32_t> start = {}) {
    Image image;
    for (const Bytes& b : pieces)
        EXPECT_TRUE(image.put(b.address, b.data.data(), b.data.size(), {}));
    image.setStart(start);
    return image;
}

// Dereferences the addressing that intelAddressing chooses, so it is only called where that choice
// exists; the Intel text is compared with CR LF line ends, which withCrLf adds to the expected
// rows.
std::string intelOf(const Image& image, IntelAddressing addressing, int recordBytes) {
    return testing::writtenTo(OutputMode::Text, [&](OutFile& out) {
        writeIntel(image, out, *intelAddressing(image, addressing), recordBytes);
    });
}

// Writes with the record type sRecordType settles on for the asked type; these files are compared
// with bare LF line ends, so expected rows are used as they stand.
std::string sRecordsOf(const Image& image, int type, int recordBytes) {
    return testing::writtenTo(OutputMode::Binary, [&](OutFile& out) {
        writeSRecords(image, out, *sRecordType(image, type), recordBytes);
    });
}

// One row of the Intel table: pieces and start build the image, addressing and recordBytes go to
// the writer, and text is the whole expected file.
struct IntelCase {
    const char* name;
    std::vector<Bytes> pieces = {};
    std::optional<std::uint32_t> start = {};
    IntelAddressing addressing;
    int recordBytes;
    std::string text; // lines without their CR LF
};

// In these rows a checksum is the two's complement of the record's byte sum: in
// :0400000001020304F2 the bytes 04 00 00 00 01 02 03 04 add to 0x0E, and 0x100 - 0x0E = 0xF2.
// Under Auto, an image below 1 MiB opens with a type 02 segment record even at segment 0. Data or
// a start at or above 1 MiB takes type 04 linear records. A start of 0x12345 is written as segment
// 1000 and offset 2345.
const IntelCase kIntelCases[] = {
    {.name = "EmptyAsTheLibraryWritesIt",
     .addressing = IntelAddressing::Auto,
     .recordBytes = 32,
     .text = ":020000020000FC\n:00000001FF\n"},
    {.name = "SmallImageAsTheLibraryWritesIt",
     .pieces = {{0, {1, 2, 3, 4}}},
     .addressing = IntelAddressing::Auto,
     .recordBytes = 32,
     .text = ":020000020000FC\n:0400000001020304F2\n:00000001FF\n"},
    {.name = "SegmentRecordWhereData64KiBOnFollows",
     .pieces = {{0xFFFE, {0xAB, 0xCD, 0xEF, 0x01}}},
     .addressing = IntelAddressing::Auto,
     .recordBytes = 32,
     .text = ":020000020000FC\n:02FFFE00ABCD89\n:020000021000EC\n:02000000EF010E\n:00000001FF\n"},
    {.name = "LastSegmentBelow1MiB",
     .pieces = {{0xFFFFF, {0xAB}}},
     .addressing = IntelAddressing::Auto,
     .recordBytes = 32,
     .text = ":020000020000FC\n:02000002F0000C\n:01FFFF00AB56\n:00000001FF\n"},
    {.name = "LinearAt1MiB",
     .pieces = {{0x100000, {0x11}}},
     .addressing = IntelAddressing::Auto,
     .recordBytes = 32,
     .text = ":020000040010EA\n:0100000011EE\n:00000001FF\n"},
    {.name = "LinearWithStartAddress",
     .pieces = {{0x08000000, {1, 2, 3, 4}}},
     .start = 0x08000195,
     .addressing = IntelAddressing::Auto,
     .recordBytes = 32,
     .text = ":020000040800F2\n:0400000001020304F2\n:040000050800019559\n:00000001FF\n"},
    {.name = "SegmentWithStartAddress",
     .pieces = {{0, {1, 2, 3, 4}}},
     .start = 0x12345,
     .addressing = IntelAddressing::Auto,
     .recordBytes = 32,
     .text = ":020000020000FC\n:0400000001020304F2\n:040000031000234581\n:00000001FF\n"},
    {.name = "AStartAbove1MiBTakesLinear",
     .pieces = {{0, {0x11}}},
     .start = 0x08000195,
     .addressing = IntelAddressing::Auto,
     .recordBytes = 32,
     .text = ":020000040000FA\n:0100000011EE\n:040000050800019559\n:00000001FF\n"},
    {.name = "ForcedLinearBelow1MiB",
     .pieces = {{0, {0x11}}},
     .addressing = IntelAddressing::Linear,
     .recordBytes = 32,
     .text = ":020000040000FA\n:0100000011EE\n:00000001FF\n"},
    {.name = "LinearAtTheTop",
     .pieces = {{0xFFFFFFFF, {0xAB}}},
     .addressing = IntelAddressing::Auto,
     .recordBytes = 32,
     .text = ":02000004FFFFFC\n:01FFFF00AB56\n:00000001FF\n"},
    {.name = "RecordsOfOneByte",
     .pieces = {{0, {1, 2}}},
     .addressing = IntelAddressing::Auto,
     .recordBytes = 1,
     .text = ":020000020000FC\n:0100000001FE\n:0100010002FC\n:00000001FF\n"},
    {.name = "RecordsRunFromEachRangesFirstByte",
     .pieces = {counting(0x10, 5), counting(0x21, 3)},
     .addressing = IntelAddressing::Auto,
     .recordBytes = 4,
     .text = ":020000020000FC\n:0400100000010203E6\n:0100140004E7\n:03002100000102D9\n"
             ":00000001FF\n"},
};

// Puts a CR before every LF and leaves other characters alone, so "a\nb" becomes "a\r\nb"; the
// expected rows can then be written with LF alone.
std::string withCrLf(const std::string& text) {
    std::string crlf;
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return crlf;
}

// Runs every row of kIntelCases through the same whole-file comparison.
class IntelCases : public ::testing::TestWithParam<IntelCase> {};

TEST_P(IntelCases, WriteTheWholeFile) {
    const IntelCase& c = GetParam();
    EXPECT_EQ(intelOf(imageOf(c.pieces, c.start), c.addressing, c.recordBytes), withCrLf(c.text));
}

INSTANTIATE_TEST_SUITE_P(Layouts, IntelCases, ::testing::ValuesIn(kIntelCases), testing::rowName);

// intelAddressing gives an empty optional when the asked addressing cannot reach the data or the
// start: segment F000 offset FFFF reaches 0xFFFFF, so one byte or a start at 0x100000 is refused,
// while Auto turns such an image to Linear.
TEST(IntelImage, SegmentsCannotReach1MiBNorAStartThere) {
    EXPECT_FALSE(intelAddressing(imageOf({{0x100000, {1}}}), IntelAddressing::Segment));
    EXPECT_FALSE(intelAddressing(imageOf({{0, {1}}}, 0x100000), IntelAddressing::Segment));
    EXPECT_EQ(intelAddressing(imageOf({{0xFFFFF, {1}}}, 0xFFFFF), IntelAddressing::Segment),
              IntelAddressing::Segment);
    EXPECT_EQ(intelAddressing(imageOf({{0x100000, {1}}}), IntelAddressing::Auto),
              IntelAddressing::Linear);
}

TEST(IntelImage, RecordsOf255BytesStopAt64KiBBoundaries) {
    // The 1-byte record at 0xFFFF shows a record cut short at 0x10000 instead of running on with
    // 254 more bytes.
    const std::string text = intelOf(imageOf({counting(0xFF00, 300)}), IntelAddressing::Auto, 255);
    // 0xFF00: 255 bytes; 0xFFFF: 1 byte; segment 0x1000; 0x0000: 44 bytes.
    EXPECT_NE(text.find("\r\n:FFFF0000"), std::string::npos);
    EXPECT_NE(text.find("\r\n:01FFFF00FF"), std::string::npos);
    EXPECT_NE(text.find("\r\n:020000021000EC\r\n:2C000000"), std::string::npos);
}

// The library's b2h over the sample files and random sizes, against the same
// bytes written from an image at 0.
TEST(IntelImage, ABinaryAt0IsWhatB2hWrites) {
    // The sizes cover the edges of a 32-byte record, of 64 KiB and of 1 MiB, plus eight random
    // sizes up to 0x100000 from a fixed seed, so every run uses the same sizes.
    std::vector<std::string> inputs = {testing::readFile(PELREC_TEST_DATA "/pattern40.bin")};
    std::mt19937 random(22);
    for (std::size_t size :
         {0u, 1u, 31u, 32u, 33u, 0xFFFFu, 0x10000u, 0x10001u, 0x10020u, 0xFFFFFu, 0x100000u})
        inputs.push_back(testing::patternBytes(size));
    for (int i = 0; i < 8; ++i) inputs.push_back(testing::patternBytes(random() % 0x100001));
    for (const std::string& input : inputs) {
        const auto library = testing::convert(b2h, input, "1024k");
        ASSERT_EQ(library.result, 0);
        Image image;
        image.put(0, reinterpret_cast<const unsigned char*>(input.data()), input.size(), {});
        // Comparing with == inside EXPECT_TRUE keeps a failure message to the input size, instead
        // of printing both outputs, which reach megabytes.
        EXPECT_TRUE(intelOf(image, IntelAddressing::Auto, 32) == library.output)
            << input.size() << " bytes";
    }
}

// One row of the S-record table; text has LF line ends only, as sRecordsOf writes them.
struct SRecordCase {
    const char* name;
    std::vector<Bytes> pieces = {};
    std::optional<std::uint32_t> start = {};
    int type; // 0 for the usual
    int recordBytes;
    std::string text;
};

// Type 0 chooses S2 with an S8 end record below 16 MiB, and S3 with S7 once data or the start
// reaches 0x01000000; without a start the end record carries address 0. Checksums are the ones'
// complement of the byte sum: in S1041234AA0B the bytes 04 12 34 AA add to 0xF4, and 0xFF - 0xF4 =
// 0x0B.
const SRecordCase kSRecordCases[] = {
    {.name = "EmptyEndsAsTheLibraryEnds", .type = 0, .recordBytes = 32, .text = "S804000000FB\n"},
    {.name = "S2BelowSixteenMiB",
     .pieces = {{0, {1, 2, 3, 4}}, {0xFFFFFF, {0x55}}},
     .type = 0,
     .recordBytes = 32,
     .text = "S20800000001020304ED\nS205FFFFFF55A8\nS804000000FB\n"},
    {.name = "S2WithStartAddress",
     .pieces = {{0, {1, 2, 3, 4}}},
     .start = 0x123456,
     .type = 0,
     .recordBytes = 32,
     .text = "S20800000001020304ED\nS8041234565F\n"},
    {.name = "S3AtSixteenMiBAndAbove",
     .pieces = {{0x08000000, {0xAA}}, {0xFFFFFFFF, {0x55}}},
     .start = 0x08000195,
     .type = 0,
     .recordBytes = 32,
     .text = "S30608000000AA47\nS306FFFFFFFF55A8\nS705080001955C\n"},
    {.name = "AStartAboveSixteenMiBTakesS3",
     .pieces = {{0, {0x11}}},
     .start = 0x01000000,
     .type = 0,
     .recordBytes = 32,
     .text = "S3060000000011E8\nS70501000000F9\n"},
    {.name = "ForcedS1",
     .pieces = {{0x1234, {0xAA}}},
     .start = 0x1234,
     .type = 1,
     .recordBytes = 32,
     .text = "S1041234AA0B\nS9031234B6\n"},
    {.name = "ForcedS1WithoutStart",
     .pieces = {{0x1234, {0xAA}}},
     .type = 1,
     .recordBytes = 32,
     .text = "S1041234AA0B\nS9030000FC\n"},
    {.name = "ForcedS3WithoutStart",
     .pieces = {{0x08000000, {0xAA}}},
     .type = 3,
     .recordBytes = 32,
     .text = "S30608000000AA47\nS70500000000FA\n"},
    {.name = "RecordsStopAt64KiBBoundaries",
     .pieces = {counting(0xFFFE, 4)},
     .type = 2,
     .recordBytes = 32,
     .text = "S20600FFFE0001FB\nS2060100000203F3\nS804000000FB\n"},
};

class SRecordCases : public ::testing::TestWithParam<SRecordCase> {};

TEST_P(SRecordCases, WriteTheWholeFile) {
    const SRecordCase& c = GetParam();
    EXPECT_EQ(sRecordsOf(imageOf(c.pieces, c.start), c.type, c.recordBytes), c.text);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SRecordCases, ::testing::ValuesIn(kSRecordCases),
                         testing::rowName);

// A forced type must reach both the highest data byte and the start: S1 reaches 0xFFFF and S2
// 0xFFFFFF, and type 4 is refused even for an empty image. maxSRecordBytes is the 255 a count byte
// allows, less the address and the checksum byte: 255 - 2 - 1 = 252 for S1 and 255 - 4 - 1 = 250
// for S3.
TEST(SRecordImage, ATypeMustReachTheDataAndTheStart) {
    EXPECT_FALSE(sRecordType(imageOf({{0x10000, {1}}}), 1));
    EXPECT_FALSE(sRecordType(imageOf({{0, {1}}}, 0x10000), 1));
    EXPECT_EQ(sRecordType(imageOf({{0xFFFF, {1}}}, 0xFFFF), 1), 1);
    EXPECT_FALSE(sRecordType(imageOf({{0x1000000, {1}}}), 2));
    EXPECT_EQ(sRecordType(imageOf({{0xFFFFFF, {1}}}), 2), 2);
    EXPECT_EQ(sRecordType(imageOf({{0, {1}}}), 3), 3);
    EXPECT_FALSE(sRecordType(imageOf({}), 4));
    EXPECT_EQ(maxSRecordBytes(1), 252);
    EXPECT_EQ(maxSRecordBytes(3), 250);
}

TEST(SRecordImage, FullRecordsOfEachType) {
    for (int type = 1; type <= 3; ++type) {
        const int n = maxSRecordBytes(type);
        // A record of the full length for its type has a count of 0xFF, so each file starts
        // "S1FF", "S2FF" or "S3FF".
        const std::string text = sRecordsOf(imageOf({counting(0, 300)}), type, n);
        EXPECT_EQ(text.substr(0, 4), "S" + std::to_string(type) + "FF") << type;
    }
}

// A binary image at 0 written as S-records is what the library writes through
// its temporary Intel HEX file.
TEST(SRecordImage, ABinaryAt0IsWhatB2hAndH2mWrite) {
    // The sizes take in an empty input, one record of 32 bytes and 8 more, one just past 64 KiB
    // and a full 1 MiB.
    for (std::size_t size : {0u, 40u, 0x10020u, 0x100000u}) {
        const std::string input = testing::patternBytes(size);
        const auto hex = testing::convert(b2h, input, "1024k");
        const auto mot = testing::convert(h2m, hex.output);
        ASSERT_EQ(mot.result, 0);
        Image image;
        image.put(0, reinterpret_cast<const unsigned char*>(input.data()), input.size(), {});
        EXPECT_TRUE(sRecordsOf(image, 0, 32) == mot.output) << size << " bytes";
    }
}

TEST(BinaryImage, WritesTheWindowWithFill) {
    // The window runs 8 bytes from 0x08000000, so the byte at 0x09000000 lies outside it and is
    // not written; unset bytes inside the window take the fill 0x00.
    const Image image = imageOf({{0x08000001, {1, 2}}, {0x08000005, {3}}, {0x09000000, {9}}});
    EXPECT_EQ(
        testing::writtenTo(OutputMode::Binary,
                           [&](OutFile& out) { writeBinary(image, out, 0x08000000, 8, 0x00); }),
        std::string("\0\x01\x02\0\0\x03\0\0", 8));
    // Without a fill argument the unset byte at 0x08000003 comes out as 0xFF, and the 2-byte
    // window from 0x08000002 starts mid-range with the byte 02.
    EXPECT_EQ(testing::writtenTo(OutputMode::Binary,
                                 [&](OutFile& out) { writeBinary(image, out, 0x08000002, 2); }),
              "\x02\xFF");
}

} // namespace
} // namespace pelrec
