// SPDX-License-Identifier: MIT
// Independent tools for the same formats as readers of what the library writes,
// and as writers of what it reads. objcopy and srec_cat verify every checksum, so
// a file they accept is well formed record by record; comparing the images they
// give catches misplaced or lost data.
#include "pelrec.h"
#include "rows.h"
#include "testfiles.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <ios>
#include <ostream>
#include <random>
#include <string>
#include <tuple>

namespace pelrec {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Random, but the same on every run for a given size.
std::string randomBytes(std::size_t size) {
    std::mt19937 generator(static_cast<unsigned>(size));
    std::string bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

std::string paddedToRom(std::string bytes, std::size_t rom) {
    bytes.resize(rom, '\xFF');
    return bytes;
}

// Whole files compared byte for byte; a failure names the first difference
// instead of printing megabytes.
::testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected) {
    const auto [a, e] =
        std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    if (a == actual.end() && e == expected.end()) return ::testing::AssertionSuccess();
    auto result = ::testing::AssertionFailure()
                  << actual.size() << " bytes where " << expected.size() << " were expected";
    if (a != actual.end() && e != expected.end())
        result << std::hex << std::showbase << "; first difference at offset "
               << (a - actual.begin()) << ": " << (static_cast<unsigned>(*a) & 0xFF)
               << " instead of " << (static_cast<unsigned>(*e) & 0xFF);
    return result;
}

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

// A peer's command line, "{in}" and "{out}" standing for the two files.
std::string commandFor(std::string command, const std::string& in, const std::string& out) {
    for (const auto& [hole, path] : {std::pair{"{in}", in}, std::pair{"{out}", out}}) {
        const auto at = command.find(hole);
        if (at != std::string::npos) command.replace(at, std::string(hole).size(), quoted(path));
    }
    return command;
}

// The peers as readers; they write only what the records hold, no padding.
const char kObjcopyReadsIntel[] = "objcopy -I ihex -O binary {in} {out}";
const char kSrecCatReadsIntel[] = "srec_cat {in} -intel -o {out} -binary";
const char kSrecCatReadsSrecords[] = "srec_cat {in} -motorola -o {out} -binary";

struct PeerRun {
    int status;
    std::string diagnostics;
};

PeerRun runPeer(const TempDir& dir, const std::string& command) {
    const std::string log = dir / "peer.log";
    const int raw = std::system((command + " 2>" + quoted(log)).c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(log)};
}

// Runs a peer that must succeed; its diagnostics explain a failure.
void expectPeerAccepts(const TempDir& dir, const std::string& command) {
    const PeerRun run = runPeer(dir, command);
    ASSERT_EQ(run.status, 0) << command << "\n" << run.diagnostics;
}

// srec_cat turning a file into a ROM image with the unwritten bytes 0xFF, the way
// h2b fills its image.
std::string srecCatImage(const char* format, std::size_t rom) {
    return std::string("srec_cat {in} ") + format + " -fill 0xFF 0 " + std::to_string(rom) +
           " -o {out} -binary";
}

struct Image {
    const char* name;
    std::size_t size;
    const char* romText;
    std::size_t rom;
};

// Sizes where records and segments begin and end.
const Image kImages[] = {
    {"OneByte", 1, "16k", 0x4000},
    {"OneOverARecord", 33, "16k", 0x4000},
    {"WholeRom", 0x4000, "16k", 0x4000},
    {"WholeSegment", 0x10000, "64k", 0x10000},
    {"OneRecordPastASegment", 65568, "128k", 0x20000},
    {"OddSizeOverFourSegments", 200001, "256k", 0x40000},
    {"Largest", 0x100000, "1024k", 0x100000},
};
// The ones that fit the 64 KiB that S1 records and 16-bit Intel HEX reach.
const auto kOneSegmentImages = ::testing::ValuesIn(kImages, kImages + 4);
const auto kAllImages = ::testing::ValuesIn(kImages);

// Every table row has a name; failures show it instead of the row's bytes.
using testing::operator<<;

template <class Param> class PeerTest : public ::testing::TestWithParam<Param> {
  protected:
    std::string path(const char* name) const { return dir_ / name; }
    void peer(const std::string& command, const std::string& in, const std::string& out) const {
        expectPeerAccepts(dir_, commandFor(command, in, out));
    }

    TempDir dir_;
};

// Test names from the rows' names, of one row or of every pair of two tables'.
using testing::rowName;
struct {
    template <class... Rows>
    std::string operator()(const ::testing::TestParamInfo<std::tuple<Rows...>>& info) const {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    }
} const caseName;

// Every row of a table with every image.
template <class Row, std::size_t n, class Images> auto every(const Row (&rows)[n], Images images) {
    return ::testing::Combine(::testing::ValuesIn(rows), images);
}

struct Peer {
    const char* name;
    const char* command;
};

const Peer kIntelReaders[] = {{"objcopy", kObjcopyReadsIntel}, {"srec_cat", kSrecCatReadsIntel}};

class PeerReadsB2hOutput : public PeerTest<std::tuple<Peer, Image>> {};

TEST_P(PeerReadsB2hOutput, AsTheOriginalBytes) {
    const auto& [reader, image] = GetParam();
    const std::string original = randomBytes(image.size);
    writeFile(path("image.bin"), original);
    ASSERT_EQ(b2h(path("image.bin").c_str(), path("image.hex").c_str(), "1024k"), 0);

    peer(reader.command, path("image.hex"), path("peer.bin"));
    EXPECT_TRUE(sameBytes(readFile(path("peer.bin")), original));
}

INSTANTIATE_TEST_SUITE_P(Sizes, PeerReadsB2hOutput, every(kIntelReaders, kAllImages), caseName);

// How srec_cat writes Intel HEX: with segment address records, or by default
// with linear address records.
struct IntelWriter {
    const char* name;
    const char* options;
};
const IntelWriter kSegmentedWriters[] = {
    {"Segmented", "-address-length=3"},
    {"SegmentedLongRecords", "-address-length=3 -output-block-size=255"},
};
const IntelWriter kLinearWriter{"Linear", ""};

std::string srecCatIntel(const char* options) {
    return std::string("srec_cat {in} -binary -o {out} -intel ") + options;
}

class H2bReadsSrecCatIntel : public PeerTest<std::tuple<IntelWriter, Image>> {};

TEST_P(H2bReadsSrecCatIntel, ToTheImageSrecCatFills) {
    const auto& [writer, image] = GetParam();
    writeFile(path("image.bin"), randomBytes(image.size));
    peer(srecCatIntel(writer.options), path("image.bin"), path("image.hex"));
    peer(srecCatImage("-intel", image.rom), path("image.hex"), path("peer.rom"));

    ASSERT_EQ(h2b(path("image.hex").c_str(), path("ours.rom").c_str(), image.romText), 0);
    EXPECT_TRUE(sameBytes(readFile(path("ours.rom")), readFile(path("peer.rom"))));
}

INSTANTIATE_TEST_SUITE_P(Segmented, H2bReadsSrecCatIntel, every(kSegmentedWriters, kAllImages),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Linear, H2bReadsSrecCatIntel,
                         ::testing::Combine(::testing::Values(kLinearWriter), kAllImages),
                         caseName);

// The Intel HEX that h2m converts: our own b2h output, or srec_cat's, whose long
// records h2m has to split.
struct IntelSource {
    const char* name;
    const char* srecCatOptions; // null: written by b2h
};
const IntelSource kIntelSources[] = {
    {"b2h", nullptr},
    {"srec_cat", "-address-length=3"},
    {"srec_catLongRecords", "-address-length=3 -output-block-size=255"},
    {"srec_catLinear", ""},
};

class SrecCatReadsH2mOutput : public PeerTest<std::tuple<IntelSource, Image>> {
  protected:
    void writeIntel(const IntelSource& source, const Image& image) {
        writeFile(path("image.bin"), randomBytes(image.size));
        if (source.srecCatOptions == nullptr) {
            ASSERT_EQ(b2h(path("image.bin").c_str(), path("image.hex").c_str(), image.romText), 0);
        } else {
            peer(srecCatIntel(source.srecCatOptions), path("image.bin"), path("image.hex"));
        }
    }
};

TEST_P(SrecCatReadsH2mOutput, AsTheImageH2bGives) {
    const auto& [source, image] = GetParam();
    ASSERT_NO_FATAL_FAILURE(writeIntel(source, image));
    ASSERT_EQ(h2m(path("image.hex").c_str(), path("image.mot").c_str()), 0);
    ASSERT_EQ(h2b(path("image.hex").c_str(), path("ours.rom").c_str(), image.romText), 0);

    peer(srecCatImage("-motorola", image.rom), path("image.mot"), path("peer.rom"));
    EXPECT_TRUE(sameBytes(readFile(path("peer.rom")), readFile(path("ours.rom"))));
}

INSTANTIATE_TEST_SUITE_P(Sizes, SrecCatReadsH2mOutput, every(kIntelSources, kAllImages), caseName);

// Intel HEX of a binary placed high by another tool. objcopy announces an
// address below 1 MiB with segment records and one at or past it with linear
// records, srec_cat any address above 64 KiB with linear records. h2b and h2m
// give what srec_cat reads in the file, or refuse an address past 1 MiB.
struct Placement {
    const char* name;
    const char* command; // {in} the binary, {out} the Intel HEX
    std::size_t offset, size;
    int result;
};
const Placement kPlacements[] = {
    {"objcopyAbove64KiB", "objcopy -I binary -O ihex --change-addresses 0x10000 {in} {out}",
     0x10000, 65568, 0},
    {"objcopyAtTheTopOfTheMebibyte",
     "objcopy -I binary -O ihex --change-addresses 0xF0000 {in} {out}", 0xF0000, 0x10000, 0},
    {"objcopyAtArmFlash", "objcopy -I binary -O ihex --change-addresses 0x8000000 {in} {out}",
     0x8000000, 4096, 5},
    {"srec_catAbove64KiB", "srec_cat {in} -binary -offset 0x1FFF0 -o {out} -intel", 0x1FFF0, 200001,
     0},
    {"srec_catAtOneMebibyte", "srec_cat {in} -binary -offset 0x100001 -o {out} -intel", 0x100001,
     64, 5},
};

class H2bAndH2mReadPlacedIntel : public PeerTest<Placement> {};

TEST_P(H2bAndH2mReadPlacedIntel, AsSrecCatReadsIt) {
    const Placement& placed = GetParam();
    const std::string original = randomBytes(placed.size);
    writeFile(path("image.bin"), original);
    peer(placed.command, path("image.bin"), path("image.hex"));
    const int h2bResult = h2b(path("image.hex").c_str(), path("ours.rom").c_str(), "1024k");
    const int h2mResult = h2m(path("image.hex").c_str(), path("image.mot").c_str());
    ASSERT_EQ(h2bResult, placed.result);
    ASSERT_EQ(h2mResult, placed.result);
    if (placed.result != 0) return;

    peer(srecCatImage("-intel", 0x100000), path("image.hex"), path("peer.rom"));
    const std::string image = readFile(path("peer.rom"));
    EXPECT_EQ(image.substr(placed.offset, placed.size), original); // the peer placed it there
    EXPECT_TRUE(sameBytes(readFile(path("ours.rom")), image));
    peer(srecCatImage("-motorola", 0x100000), path("image.mot"), path("peer-mot.rom"));
    EXPECT_TRUE(sameBytes(readFile(path("peer-mot.rom")), image));
}

INSTANTIATE_TEST_SUITE_P(Peers, H2bAndH2mReadPlacedIntel, ::testing::ValuesIn(kPlacements),
                         rowName);

// How srec_cat writes S-records: S1, S2 or S3 data records, records as long as
// a count allows, a terminator (S9, S8, S7) when a start address is given, and
// line ends turned into CR LF, as a file from another system may have them.
struct SrecordWriter {
    const char* name;
    const char* options;
    bool crLf;
};
const SrecordWriter kS1Writers[] = {
    {"S1", "-address-length=2", false},
    {"S1LongRecords", "-address-length=2 -output-block-size=250", false},
    {"S1LongRecordsCrLf", "-address-length=2 -output-block-size=250", true},
    {"S1Terminated", "-address-length=2 -execution-start-address=0", false},
};
const SrecordWriter kWideWriters[] = {
    {"S2", "-address-length=3", false},
    {"S2LongRecords", "-address-length=3 -output-block-size=250", false},
    {"S2Terminated", "-address-length=3 -execution-start-address=0", false},
    {"S3", "-address-length=4", false},
    {"S3LongRecords", "-address-length=4 -output-block-size=250", false},
    {"S3LongRecordsCrLf", "-address-length=4 -output-block-size=250", true},
    {"S3Terminated", "-address-length=4 -execution-start-address=0", false},
};

std::string srecCatSrecords(const SrecordWriter& writer) {
    const std::string options = std::string(" -motorola ") + writer.options;
    if (!writer.crLf) return "srec_cat {in} -binary -o {out}" + options;
    return "srec_cat {in} -binary -o -" + options + " | sed 's/$/\\r/' >{out}";
}

class M2hReadsSrecCatSrecords : public PeerTest<std::tuple<SrecordWriter, Image>> {};

TEST_P(M2hReadsSrecCatSrecords, ThenObjcopyAndH2bGiveTheOriginal) {
    const auto& [writer, image] = GetParam();
    const std::string original = randomBytes(image.size);
    writeFile(path("image.bin"), original);
    peer(srecCatSrecords(writer), path("image.bin"), path("image.mot"));

    ASSERT_EQ(m2h(path("image.mot").c_str(), path("image.hex").c_str()), 0);
    peer(kObjcopyReadsIntel, path("image.hex"), path("peer.bin"));
    EXPECT_TRUE(sameBytes(readFile(path("peer.bin")), original));

    ASSERT_EQ(h2b(path("image.hex").c_str(), path("ours.rom").c_str(), image.romText), 0);
    EXPECT_TRUE(sameBytes(readFile(path("ours.rom")), paddedToRom(original, image.rom)));
}

INSTANTIATE_TEST_SUITE_P(S1, M2hReadsSrecCatSrecords, every(kS1Writers, kOneSegmentImages),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Wide, M2hReadsSrecCatSrecords, every(kWideWriters, kAllImages), caseName);

// Binary to S-records and back as the program chains the library: each step
// through a temporary Intel HEX file. srec_cat checks the S-records in between.
class LibraryRoundTrips : public PeerTest<Image> {};

TEST_P(LibraryRoundTrips, ThereAndBackKeepTheImage) {
    const Image& image = GetParam();
    const std::string original = randomBytes(image.size);
    writeFile(path("image.bin"), original);
    ASSERT_EQ(b2h(path("image.bin").c_str(), path("there.tmp").c_str(), image.romText), 0);
    ASSERT_EQ(h2m(path("there.tmp").c_str(), path("image.mot").c_str()), 0);

    peer(kSrecCatReadsSrecords, path("image.mot"), path("peer.bin"));
    EXPECT_TRUE(sameBytes(readFile(path("peer.bin")), original));

    ASSERT_EQ(m2h(path("image.mot").c_str(), path("back.tmp").c_str()), 0);
    ASSERT_EQ(h2b(path("back.tmp").c_str(), path("image.rom").c_str(), image.romText), 0);
    EXPECT_TRUE(sameBytes(readFile(path("image.rom")), paddedToRom(original, image.rom)));
}

// srec_cat reads S-records without data as an empty image.
INSTANTIATE_TEST_SUITE_P(Empty, LibraryRoundTrips,
                         ::testing::Values(Image{"Empty", 0, "16k", 0x4000}), rowName);
INSTANTIATE_TEST_SUITE_P(Sizes, LibraryRoundTrips, kAllImages, rowName);

// The Intel readers refuse a file without data, so for the empty image they can
// only show that they read our whole file, checksums included, and found nothing
// else wrong.
struct EmptyCase {
    const char* name;
    const char* command;
    const char* complaint;
};
const EmptyCase kEmptyCases[] = {
    {"objcopy", kObjcopyReadsIntel, "has no sections"},
    {"srec_cat", kSrecCatReadsIntel, "2: file contains no data"},
};

class IntelReaderOnEmptyB2hOutput : public PeerTest<EmptyCase> {};

TEST_P(IntelReaderOnEmptyB2hOutput, FindsOnlyThatItHoldsNoData) {
    const EmptyCase& empty = GetParam();
    writeFile(path("empty.bin"), "");
    ASSERT_EQ(b2h(path("empty.bin").c_str(), path("empty.hex").c_str(), "16k"), 0);

    const PeerRun run =
        runPeer(dir_, commandFor(empty.command, path("empty.hex"), path("peer.bin")));
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.diagnostics.find(empty.complaint), std::string::npos) << run.diagnostics;
    EXPECT_EQ(run.diagnostics.find("checksum"), std::string::npos) << run.diagnostics;
}

INSTANTIATE_TEST_SUITE_P(Peers, IntelReaderOnEmptyB2hOutput, ::testing::ValuesIn(kEmptyCases),
                         rowName);

} // namespace
} // namespace pelrec
