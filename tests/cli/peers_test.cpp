// SPDX-License-Identifier: MIT
// The command against srec_cat and objcopy doing the same job: each row runs
// one pelrec line and one peer line on files the peers wrote, and srec_cat
// reads both outputs back (checksums checked) into one canonical text, so that
// equal texts are equal memories whatever the line layout. Start addresses are
// compared as srec_info reads them; binary outputs byte for byte.
#include "command.h"
#include "peerrun.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pelrec::testing {
namespace {

using pelrec::testing::operator<<;

// The inputs, as srec_cat writes them: a flash image at 0x08000000 with a start
// address and a second range, a file with flash and UICR-like data at
// 0x10001000, data with gaps, a boot loader and an application (each as Intel
// HEX and as raw binary).
constexpr char kInputs[] =
    "srec_cat -generate 0x08000000 0x08001234 -repeat-data 0x20 0x00 0x50 0x00 0x95 0x01 0x00 "
    "0x08 -generate 0x08002000 0x08002010 -repeat-data 0x12 0x34 "
    "-execution-start-address 0x08000195 -o stm32.hex -intel && "
    "srec_cat -generate 0 0x1200 -repeat-data 1 2 3 5 8 13 -generate 0x10001000 0x10001014 "
    "-repeat-data 0xFE 0xFF 0x00 0x12 -o nrf.hex -intel && "
    "srec_cat -generate 0x100 0x180 -repeat-data 9 8 7 -generate 0x2000 0x2010 -constant 0 "
    "-o gaps.hex -intel && "
    "srec_cat -generate 0x08000000 0x08000900 -repeat-data 0xB0 0x07 -o boot.hex -intel && "
    "srec_cat -generate 0x08004000 0x08004A31 -repeat-data 0xA9 0x90 0x01 "
    "-execution-start-address 0x08004195 -o app.hex -intel && "
    "srec_cat boot.hex -intel -offset -0x08000000 -o boot.bin -binary && "
    "srec_cat app.hex -intel -offset -0x08004000 -o app.bin -binary";

struct Job {
    const char* name;
    const char* ours;   // a pelrec line that writes "ours"
    const char* oursAs; // srec_cat's name for its format
    const char* peer;   // the peer's line for the same job, writing "theirs"
    const char* theirsAs;
    std::optional<std::uint32_t> start = std::nullopt; // in both outputs; none: neither has one
    bool sameBytes = false;                            // the whole files are equal
    // The peer's own start address where it writes one the command does not.
    std::optional<std::uint32_t> theirStart = std::nullopt;
    bool sameRecords = false;        // S-records equal but for the header and count
    const char* firstLine = nullptr; // ours begins with it
};

const Job kJobs[] = {
    // A hex file at 0x08000000 to S-records keeps its addresses and its start
    // (S7), and back to Intel HEX (type 05); objcopy writes the same memory.
    {.name = "FlashHexToSRecords",
     .ours = "pelrec convert stm32.hex -o ours.mot && grep -q '^S70508000195' ours.mot && "
             "cp ours.mot ours",
     .oursAs = "-motorola",
     .peer = "objcopy -I ihex -O srec stm32.hex theirs",
     .theirsAs = "-motorola",
     .start = 0x08000195},
    {.name = "FlashHexThroughSRecordsAndBack",
     .ours = "pelrec convert stm32.hex -o a.mot && pelrec convert a.mot -o ours.hex && "
             "grep -q '^:040000050800019559' ours.hex && cp ours.hex ours",
     .oursAs = "-intel",
     .peer = "cp stm32.hex theirs",
     .theirsAs = "-intel",
     .start = 0x08000195},
    // Data far above the flash is left out by a crop, as srec_cat's -crop
    // (which takes one past the last address) leaves it out.
    {.name = "CropOfFlashBelowUicr",
     .ours = "pelrec convert --crop 0-0x3FFFF nrf.hex -o ours.mot && cp ours.mot ours",
     .oursAs = "-motorola",
     .peer = "srec_cat nrf.hex -intel -crop 0 0x40000 -o theirs -motorola",
     .theirsAs = "-motorola"},
    {.name = "CropOfFlashBelowUicrInMerge",
     .ours = "pelrec merge --crop 0-0x3FFFF -o ours.hex nrf.hex && cp ours.hex ours",
     .oursAs = "-intel",
     .peer = "srec_cat nrf.hex -intel -crop 0 0x40000 -o theirs -intel",
     .theirsAs = "-intel"},
    {.name = "CropOfFlashToBinary",
     .ours = "pelrec convert --crop 0-0x3FFFF --rom 256k nrf.hex -o ours.bin && cp ours.bin ours",
     .oursAs = "-binary",
     .peer = "srec_cat nrf.hex -intel -crop 0 0x40000 -fill 0xFF 0 0x40000 -o theirs -binary",
     .theirsAs = "-binary",
     .sameBytes = true},
    {.name = "CropsOfPartOfEachRange",
     .ours = "pelrec convert --crop 0x100-0x17F --crop 0x10001004-0x10001007 nrf.hex -o ours.mot "
             "&& cp ours.mot ours",
     .oursAs = "-motorola",
     .peer = "srec_cat nrf.hex -intel -crop 0x100 0x180 0x10001004 0x10001008 -o theirs -motorola",
     .theirsAs = "-motorola"},
    // The bytes no record writes take --fill's value, as srec_cat's -fill gives them.
    {.name = "FillOfGaps",
     .ours = "pelrec convert --fill 0x5A --rom 16k gaps.hex -o ours.bin && cp ours.bin ours",
     .oursAs = "-binary",
     .peer = "srec_cat gaps.hex -intel -fill 0x5A 0 0x4000 -o theirs -binary",
     .theirsAs = "-binary",
     .sameBytes = true},
    {.name = "FillOfGapsByDefault",
     .ours = "pelrec convert --rom 16k gaps.hex -o ours.bin && cp ours.bin ours",
     .oursAs = "-binary",
     .peer = "srec_cat gaps.hex -intel -fill 0xFF 0 0x4000 -o theirs -binary",
     .theirsAs = "-binary",
     .sameBytes = true},
    // A boot loader and an application, each under its own address records, in
    // one S-record file; the start address is the application's, the only one.
    {.name = "MergeOfBootAndApplication",
     .ours = "pelrec merge -o ours.mot boot.hex app.hex && cp ours.mot ours",
     .oursAs = "-motorola",
     .peer = "srec_cat boot.hex -intel app.hex -intel -o theirs -motorola",
     .theirsAs = "-motorola",
     .start = 0x08004195,
     .sameRecords = true},
    {.name = "MergeOfBinariesAtTheirAddresses",
     .ours = "pelrec merge -o ours.hex boot.bin@0x08000000 app.bin@0x08004000 && cp ours.hex ours",
     .oursAs = "-intel",
     .peer = "srec_cat boot.bin -binary -offset 0x08000000 app.bin -binary -offset 0x08004000 "
             "-o theirs -intel",
     .theirsAs = "-intel"},
    // Record sizes: the same memory and start address as srec_cat writes with
    // as many bytes per record.
    {.name = "ThirtyTwoBytesPerRecord",
     .ours = "pelrec convert --record-bytes 32 stm32.hex -o ours.mot && cp ours.mot ours",
     .oursAs = "-motorola",
     .peer = "srec_cat stm32.hex -intel -o theirs -motorola -obs=32",
     .theirsAs = "-motorola",
     .start = 0x08000195,
     .sameRecords = true},
    {.name = "SixteenBytesPerRecord",
     .ours = "pelrec convert --record-bytes 16 --record-type S3 stm32.hex -o ours.mot && "
             "cp ours.mot ours",
     .oursAs = "-motorola",
     .peer = "srec_cat stm32.hex -intel -o theirs -motorola -obs=16",
     .theirsAs = "-motorola",
     .start = 0x08000195,
     .sameRecords = true},
    // A binary placed at 0x08000000 comes out as Intel HEX under a type 04 record.
    {.name = "BinaryAtFlashBaseToHex",
     .ours = "pelrec convert --base 0x08000000 app.bin -o ours.hex && cp ours.hex ours",
     .oursAs = "-intel",
     .peer = "srec_cat app.bin -binary -offset 0x08000000 -o theirs -intel",
     .theirsAs = "-intel",
     .firstLine = ":020000040800F2"},
    // objcopy makes the first address of a binary its entry point; the command
    // writes none where it was given none.
    {.name = "BinaryAtFlashBaseAsObjcopyPlacesIt",
     .ours = "pelrec convert --base 0x08000000 app.bin -o ours.hex && cp ours.hex ours",
     .oursAs = "-intel",
     .peer = "objcopy -I binary -O ihex --change-addresses 0x08000000 app.bin theirs",
     .theirsAs = "-intel",
     .theirStart = 0x08000000},
    // The memory formats: TI-TXT as srec_cat writes it, byte for byte; a
    // Verilog memory of bytes as objcopy writes it (but for its CR LF); a MIF
    // of a boot loader as srec_cat writes it.
    {.name = "TiTxtAsSrecCatWritesIt",
     .ours = "pelrec convert gaps.hex --to ti-txt -o ours",
     .oursAs = "-ti-txt",
     .peer = "srec_cat gaps.hex -intel -o theirs -ti-txt",
     .theirsAs = "-ti-txt",
     .sameBytes = true},
    {.name = "TiTxtOfFlashAbove16Bits",
     .ours = "pelrec convert nrf.hex --to ti-txt -o ours",
     .oursAs = "-ti-txt",
     .peer = "srec_cat nrf.hex -intel -o theirs -ti-txt",
     .theirsAs = "-ti-txt",
     .sameBytes = true},
    // Addresses of 17 to 24 bits, as an MSP430's upper flash has them: six
    // digits, the first at the 64 KiB line, the second at an odd one.
    {.name = "TiTxtOfTwentyBitAddresses",
     .ours = "pelrec merge boot.bin@0x10000 app.bin@0x12345 --to ti-txt -o ours",
     .oursAs = "-ti-txt",
     .peer = "srec_cat boot.bin -binary -offset 0x10000 app.bin -binary -offset 0x12345 "
             "-o theirs -ti-txt",
     .theirsAs = "-ti-txt",
     .sameBytes = true},
    {.name = "TiTxtReadAsSrecCatReadsIt",
     .ours = "srec_cat gaps.hex -intel -o in.txt -ti-txt && pelrec convert --from ti-txt in.txt "
             "-o ours --to hex",
     .oursAs = "-intel",
     .peer = "cp gaps.hex theirs",
     .theirsAs = "-intel"},
    {.name = "VmemAsObjcopyWritesIt",
     .ours = "pelrec convert nrf.hex --to vmem -o ours",
     .oursAs = "-vmem",
     .peer = "objcopy -I ihex -O verilog nrf.hex theirs",
     .theirsAs = "-vmem"},
    {.name = "VmemReadAsObjcopyWritesIt",
     .ours = "objcopy -I ihex -O verilog stm32.hex in.vmem && pelrec convert in.vmem -o ours.mot "
             "&& cp ours.mot ours",
     .oursAs = "-motorola",
     .peer = "srec_cat stm32.hex -intel -o theirs -motorola",
     .theirsAs = "-motorola",
     .theirStart = 0x08000195},
    {.name = "MifAsSrecCatWritesIt",
     .ours = "pelrec convert boot.bin --to mif -o ours",
     .oursAs = "-mif",
     .peer = "srec_cat boot.bin -binary -o theirs -mif 8",
     .theirsAs = "-mif"},
};

// The lines of an S-record file but its header (S0) and count (S5, S6), which
// srec_cat writes and the command does not.
std::string recordsOf(const std::string& text) {
    std::string kept;
    for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
        end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at + 1);
        if (line.rfind("S0", 0) != 0 && line.rfind("S5", 0) != 0 && line.rfind("S6", 0) != 0)
            kept += line;
    }
    return kept;
}

// The start address srec_info reads: a terminator's address 0 is none, as the
// command reads it (srec_cat writes no terminator where there is none).
std::optional<std::uint32_t> startOf(const TempDir& dir, const std::string& file,
                                     const char* format) {
    const std::optional<std::uint32_t> start = startSeen(dir, file, format);
    if (start == 0u && format == std::string("-motorola")) return std::nullopt;
    return start;
}

class Peers : public ::testing::TestWithParam<Job> {
  protected:
    void SetUp() override {
        ASSERT_EQ(runPeer(dir, "cd " + quoted(dir.path()) + " && " + kInputs).status, 0);
    }
    TempDir dir;
};

TEST_P(Peers, WriteTheSameMemory) {
    const Job& c = GetParam();
    const Ran ours = sh(dir, c.ours);
    ASSERT_EQ(ours.status, 0) << c.ours << "\n" << ours.err;
    EXPECT_EQ(ours.err, "");
    ASSERT_EQ(runPeer(dir, "cd " + quoted(dir.path()) + " && " + c.peer).status, 0);
    const std::string mine = dir / "ours", theirs = dir / "theirs";
    if (c.sameBytes) {
        EXPECT_EQ(readFile(mine), readFile(theirs));
    }
    if (c.sameRecords) {
        EXPECT_EQ(recordsOf(readFile(mine)), recordsOf(readFile(theirs)));
    }
    EXPECT_EQ(runPeer(dir, "srec_cat " + quoted(mine) + " " + c.oursAs + kCanonical).out,
              runPeer(dir, "srec_cat " + quoted(theirs) + " " + c.theirsAs + kCanonical).out);
    if (c.oursAs != std::string("-binary")) {
        EXPECT_EQ(startOf(dir, mine, c.oursAs), c.start);
        EXPECT_EQ(startOf(dir, theirs, c.theirsAs), c.theirStart ? c.theirStart : c.start);
    }
    if (c.firstLine != nullptr) {
        const std::string text = readFile(mine);
        EXPECT_EQ(text.substr(0, text.find_first_of("\r\n")), c.firstLine);
    }
}

INSTANTIATE_TEST_SUITE_P(Jobs, Peers, ::testing::ValuesIn(kJobs), rowName);

} // namespace
} // namespace pelrec::testing
