// SPDX-License-Identifier: MIT
#include "library/romsize.h"
#include "pelrec.h"
#include "rows.h"
#include "testfiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace pelrec {
namespace {

using testing::operator<<;

// Only the seven exact lowercase texts from "16k" to "1024k" map to their own byte counts.
// Everything else falls back to 1048576 (0x100000): a larger size such as "2M", an uppercase "K",
// a leading or trailing space, the empty text and null.
TEST(RomSize, MapsEachTextExactlyAndEverythingElseToOneMebibyte) {
    const struct {
        const char* text;
        std::uint32_t bytes;
    } cases[] = {
        {"16k", 16384},     {"32k", 32768},     {"64k", 65536},     {"128k", 131072},
        {"256k", 262144},   {"512k", 524288},   {"1024k", 1048576}, {"2M", 1048576},
        {"16M", 1048576},   {"", 1048576},      {"256K", 1048576},  {" 256k", 1048576},
        {"256k ", 1048576}, {nullptr, 1048576},
    };
    // The failure message names the row's text, or "(null)" for the null row, because streaming a
    // null char pointer is undefined.
    for (const auto& c : cases) EXPECT_EQ(romsize(c.text), c.bytes) << (c.text ? c.text : "(null)");
}

// What each export prints on standard output for each way it ends: one line
// for a size or an address error, nothing otherwise.
struct ResultCase {
    const char* name;
    // Each row's lambda builds its own input and calls one export, giving back its result, what it
    // printed and what it wrote.
    std::function<testing::Outcome()> run;
    int result;
    // The exact standard output expected; an empty text means the export must print nothing.
    const char* console;
};

// Each address row uses a record just past its limit. Segment F000 puts h2b's data at 0xF0000,
// beyond a 16k ROM. The S2 address and the linear base 0x0010 both put m2h's and h2m's data at
// 0x100000, exactly one mebibyte.
const ResultCase kResultCases[] = {
    {.name = "b2hConverts",
     .run = [] { return testing::convert(b2h, "\x01\x02", "16k"); },
     .result = PELREC_OK,
     .console = ""},
    {.name = "b2hRefusesABinaryLargerThanTheRom",
     .run = [] { return testing::convert(b2h, std::string(0x4001, '\0'), "16k"); },
     .result = PELREC_SIZE_ERROR,
     .console = "File size error.\n"},
    {.name = "h2bRefusesARecordPastTheRom",
     .run = [] { return testing::convert(h2b, ":02000002F0000C\n:0100000055AA\n", "16k"); },
     .result = PELREC_ADDRESS_ERROR,
     .console = "Address error!\n"},
    {.name = "m2hRefusesARecordPastOneMebibyte",
     .run = [] { return testing::convert(m2h, "S2051000005595\n"); },
     .result = PELREC_ADDRESS_ERROR,
     .console = "Address error!\n"},
    {.name = "h2mRefusesARecordPastOneMebibyte",
     .run = [] { return testing::convert(h2m, ":020000040010EA\n:0100000055AA\n"); },
     .result = PELREC_ADDRESS_ERROR,
     .console = "Address error!\n"},
    {.name = "AFileErrorSaysNothing",
     .run =
         [] {
             ::testing::internal::CaptureStdout();
             // Paths under a missing directory make the open fail. Standard output is captured
             // around this direct call, and the row's output text stays empty.
             const int result = h2m("/nonexistent/input.hex", "/nonexistent/output.mot");
             return testing::Outcome{result, false, "", ::testing::internal::GetCapturedStdout()};
         },
     .result = PELREC_FILE_ERROR,
     .console = ""},
};

class Results : public ::testing::TestWithParam<ResultCase> {};

TEST_P(Results, PrintTheirOneLineOnStandardOutput) {
    const testing::Outcome outcome = GetParam().run();
    EXPECT_EQ(outcome.result, GetParam().result);
    EXPECT_EQ(outcome.console, GetParam().console);
    // Skipped when no message is expected, since find("") always matches at offset 0. Otherwise
    // the message must reach the console and not the converted file.
    if (*GetParam().console != '\0') {
        EXPECT_EQ(outcome.output.find(GetParam().console), std::string::npos)
            << "the message went into the output";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryExport, Results, ::testing::ValuesIn(kResultCases), testing::rowName);

} // namespace
} // namespace pelrec
