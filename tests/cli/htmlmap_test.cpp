// SPDX-License-Identifier: MIT
// pelrec info --html: the page of each small fixture read as a browser reads
// it, by Python's own HTML parser, through the data-kind, data-first and
// data-last of its elements. Every page is kept in the build's maps folder for
// a reader to open.
#include "command.h"
#include "fixtures.h"
#include "handelf.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pelrec::testing {
namespace {

// Prints "KIND FIRST LAST" for each element with a data-kind (a difference's
// first differing address after it), then every text of the page on one line.
constexpr char kParser[] = R"(import sys
from html.parser import HTMLParser
class P(HTMLParser):
    text = []
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if 'data-kind' in a:
            print(' '.join(x for x in (a['data-kind'], a.get('data-first'), a.get('data-last'),
                                       a.get('data-difference')) if x))
    def handle_data(self, data):
        self.text.append(data)
p = P()
p.feed(sys.stdin.read())
print('TEXT', ' '.join(' '.join(p.text).split()))
)";

// Holds what the parser script prints. Each element with a data-kind becomes one string in page
// order, as "KIND FIRST LAST", with a difference's first differing address added. The page's text
// is kept apart.
struct Parsed {
    std::vector<std::string> elements;
    std::string text; // every text of the page, its spaces folded
};

// Writes the script and the page into dir, runs Python over the page and splits its output into
// lines. The one line starting "TEXT " becomes the text without that prefix, and every other line
// becomes an element. A failed run is only an EXPECT, so it returns whatever was read and the
// caller's comparisons fail in its place.
Parsed parse(const TempDir& dir, const std::string& page) {
    writeFile(dir / "parse.py", kParser);
    writeFile(dir / "page.html", page);
    const Ran run = sh(dir, "/usr/bin/python3 parse.py <page.html");
    EXPECT_EQ(run.status, 0) << run.err;
    Parsed parsed;
    // Each pass takes the text from at up to the next newline. A tail with no newline would be
    // dropped, but print ends every line with one.
    for (std::size_t at = 0, end; (end = run.out.find('\n', at)) != std::string::npos;
         at = end + 1) {
        const std::string line = run.out.substr(at, end - at);
        // rfind from position 0 matches only at the start, so this is a prefix test, not a search
        // through the line.
        if (line.rfind("TEXT ", 0) == 0)
            parsed.text = line.substr(5);
        else
            parsed.elements.push_back(line);
    }
    return parsed;
}

// Keeps the page where the test command leaves its output.
void keep(const std::string& name, const std::string& page) {
    // PELREC_MAP_OUTPUT is a macro set when the test is compiled. create_directories leaves an
    // existing folder as it is, and a page of the same name from an earlier run is overwritten.
    const std::filesystem::path maps = PELREC_MAP_OUTPUT;
    std::filesystem::create_directories(maps);
    writeFile((maps / (name + ".html")).string(), page);
}

// An S3 file of pieces at their addresses, with an S7 start record.
std::string sRecords(const std::vector<std::pair<std::uint32_t, std::string>>& pieces,
                     std::uint32_t start = 0) {
    // Pieces are written in the order given, so a later piece that overlaps an earlier one lands
    // in a later record; the Overlapping row relies on this. The S7 checksum is the low byte of
    // the complement of 5 plus the four start bytes. For start 0x08000101: 5+0x08+0x00+0x01+0x01 =
    // 0x0F, giving "S70508000101F0"; start 0 gives the familiar FA.
    std::string file;
    for (const auto& [address, bytes] : pieces) file += s3Record(address, bytes);
    char end[24];
    unsigned sum = 5;
    for (int shift = 0; shift < 32; shift += 8) sum += (start >> shift) & 0xFF;
    std::snprintf(end, sizeof end, "S705%08X%02X\n", start, ~sum & 0xFF);
    return file + end;
}

// Shorthand for n copies of value, used for fixture data and kEight.
std::string bytes(std::size_t n, char value) {
    return std::string(n, value);
}

// Code and its constants in flash, as a linker leaves them.
std::string flashElf() {
    // A section of 0x40 bytes at 0x08000000 and one of 8 bytes at 0x08000400. This leaves the gap
    // 0x8000040-0x80003FF that the Elf row expects, with 0x8000000 as its start.
    return handMadeElf(
        {{{0x08000000, bytes(0x40, '\x11'), ".text"}, {0x08000400, bytes(8, '\x22'), ".rodata"}},
         {},
         ET_EXEC,
         0x08000000});
}

// One row of the page test. The fixtures are written into the test's folder, and files follows
// "pelrec info --html -o map.html" on the command line.
struct PageCase {
    const char* name;
    const char* files; // the line's inputs and options after "pelrec info --html"
    std::vector<std::pair<const char*, std::string>> fixtures;
    // Compared whole and in order, so an extra, missing or reordered element fails the row.
    std::vector<std::string> elements;
    std::vector<std::string> texts; // each somewhere in the page's text
};

// The folder is a member, so each parameter gets a fresh one and no row sees another's files.
class InfoHtml : public ::testing::TestWithParam<PageCase> {
  protected:
    TempDir dir_;
};

// The page goes to map.html, so stdout must be empty. A failing command stops the row before
// anything is kept. The page is kept before parsing, so it can be opened even when a later
// expectation fails.
TEST_P(InfoHtml, DrawsEachFixture) {
    const PageCase& c = GetParam();
    for (const auto& [file, content] : c.fixtures) writeFile(dir_ / file, content);
    const Ran run = sh(dir_, std::string("pelrec info --html -o map.html ") + c.files);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const std::string page = readFile(dir_ / "map.html");
    keep(c.name, page);
    const Parsed parsed = parse(dir_, page);
    EXPECT_EQ(parsed.elements, c.elements);
    for (const std::string& text : c.texts)
        EXPECT_NE(parsed.text.find(text), std::string::npos) << text << "\n" << parsed.text;
    // Neither a script tag nor "http" may appear anywhere in the page, text included, so opening
    // it runs and fetches nothing.
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("http"), std::string::npos); // nothing fetched
}

// Eight bytes of 0x5A ('Z'). OneByteDiffers writes "ZZZZZ\x5BZZ" at 0x100, so the only difference
// is at offset 5, address 0x105.
const std::string kEight = bytes(8, '\x5A');

// Every row is checked through the same test body, which compares its elements exactly and finds
// each of its texts somewhere in the page.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, InfoHtml,
    ::testing::Values(
        // Flash at 0x08000000 and option bytes far above it: the gap between
        // is one folded row.
        PageCase{"SparseFlashWithOptionBytes",
                 "sparse.mot",
                 {{"sparse.mot", sRecords({{0x08000000, bytes(0x20, '\x01')},
                                           {0x08000100, bytes(4, '\x02')},
                                           {0x1FFFC000, "\xAA\x55\xAA\x55"}},
                                          0x08000101)}},
                 {"start 0x8000101 0x8000101", "range 0x8000000 0x800001F",
                  "gap 0x8000020 0x80000FF", "range 0x8000100 0x8000103",
                  "start 0x8000101 0x8000101", "gap 0x8000104 0x1FFFBFFF",
                  "range 0x1FFFC000 0x1FFFC003"},
                 {"sparse.mot (Motorola S-records)", "32 bytes", "224 bytes not set",
                  "pelrec convert --crop 0x1FFFC000-0x1FFFC003 sparse.mot -o 0x1FFFC000.bin"}},
        // The regions of the device and how full each is.
        PageCase{"FlashRegions",
                 "--flash 0x08000000-0x0801FFFF --flash 0x1FFFC000-0x1FFFC00F --write-size 16 "
                 "flash.mot",
                 {{"flash.mot", flashImage()}},
                 {"start 0x8000000 0x8000000", "flash 0x8000000 0x801FFFF",
                  "flash 0x1FFFC000 0x1FFFC00F", "range 0x8000000 0x8000027",
                  "start 0x8000000 0x8000000"},
                 {"flash 0x8000000-0x801FFFF: 48 of 131072 bytes used (0%)",
                  "flash 0x1FFFC000-0x1FFFC00F: 0 of 16 bytes used (0%)"}},
        // The later record's bytes stand; where they lie is marked.
        PageCase{
            "Overlapping",
            "overlap.mot",
            {{"overlap.mot", sRecords({{0x100, bytes(8, '\x01')}, {0x104, bytes(8, '\x02')}})}},
            {"range 0x100 0x10B", "damage 0x104 0x107", "damage"},
            {"set twice: 0x104-0x107", "overlap.mot:2: 0x104-0x107 already set by "
                                       "overlap.mot:1"}},
        PageCase{"Damaged",
                 "damaged.hex",
                 {{"damaged.hex", kDamagedHex}},
                 {"range 0x0 0x22", "damage", "damage", "damage"},
                 {"damaged.hex:2: checksum", "damaged.hex:3:", "damaged.hex:4:"}},
        PageCase{"Elf",
                 "app.elf",
                 {{"app.elf", flashElf()}},
                 {"start 0x8000000 0x8000000", "range 0x8000000 0x800003F",
                  "start 0x8000000 0x8000000", "gap 0x8000040 0x80003FF",
                  "range 0x8000400 0x8000407"},
                 {"app.elf (ELF)", "section .text", "section .rodata"}},
        PageCase{"TheSame",
                 "a.mot b.mot",
                 {{"a.mot", sRecords({{0x100, kEight}})}, {"b.mot", sRecords({{0x100, kEight}})}},
                 {"range 0x100 0x107"},
                 {"the same", "a.mot: sums over 0x0-0x3FFF, gaps 0xFF: sum8 0x"}},
        PageCase{
            "OneByteDiffers",
            "a.mot b.mot",
            {{"a.mot", sRecords({{0x100, kEight}})}, {"b.mot", sRecords({{0x100, "ZZZZZ\x5BZZ"}})}},
            {"differs 0x100 0x107 0x105"},
            {"differs first at 0x105"}},
        PageCase{"OnlyOneHoldsAGap",
                 "a.mot b.mot",
                 {{"a.mot", sRecords({{0x100, kEight}, {0x200, kEight}})},
                  {"b.mot", sRecords({{0x100, kEight}, {0x180, "\x01"}, {0x200, kEight}})}},
                 {"range 0x100 0x107", "gap 0x108 0x17F", "only-b 0x180 0x180", "gap 0x181 0x1FF",
                  "range 0x200 0x207"},
                 {"only in b.mot"}},
        PageCase{"OnlyTheStartDiffers",
                 "a.mot b.mot",
                 {{"a.mot", sRecords({{0x100, kEight}}, 0x100)},
                  {"b.mot", sRecords({{0x100, kEight}}, 0x104)}},
                 {"start 0x100 0x100", "start 0x104 0x104", "range 0x100 0x107",
                  "start 0x100 0x100", "start 0x104 0x104"},
                 {"a.mot: start address 0x100", "b.mot: start address 0x104"}}),
    rowName);

// Ten thousand one-byte records 0x100 apart make ten thousand separate ranges. The last lies at
// 0x08000000 + 9999*0x100 = 0x08270F00. With no -o the page goes to stdout, and it must stay below
// 1<<20 = 1048576 bytes.
TEST(InfoHtmlPage, TenThousandRangesStayUnderOneMegabyte) {
    const TempDir dir;
    std::string file;
    for (std::uint32_t i = 0; i < 10000; ++i) file += s3Record(0x08000000 + i * 0x100, "\x42");
    writeFile(dir / "many.mot", file + "S70500000000FA\n");
    const Ran run = sh(dir, "pelrec info --html many.mot");
    ASSERT_EQ(run.status, 0) << run.err;
    keep("TenThousandRanges", run.out);
    EXPECT_LT(run.out.size(), std::size_t{1} << 20);
    const Parsed parsed = parse(dir, run.out);
    ASSERT_FALSE(parsed.elements.empty());
    // The first element must be a "folded" one starting at 0x8000000, and the last must name the
    // final range's address.
    EXPECT_EQ(parsed.elements.front().rfind("folded 0x8000000 ", 0), 0u);
    EXPECT_NE(parsed.elements.back().find(" 0x8270F00"), std::string::npos);
}

// What --html refuses, and the page it does not leave.
const Case kRefused[] = {
    {.name = "ThreeFiles",
     .line = "pelrec info --html -o map.html a.mot a.mot a.mot",
     .status = 64,
     .err = "pelrec: --html draws one FILE, or two side by side\n"
            "Run pelrec --help for usage.\n",
     .files = {{"a.mot", "S70500000000FA\n"}},
     .absent = {"map.html"}},
    {.name = "TheInputAsItsPage",
     .line = "pelrec info --html -o a.mot a.mot",
     .status = 64,
     .err = "pelrec: a.mot: is the output of a.mot and that input itself; nothing written\n",
     .files = {{"a.mot", flashImage()}},
     .kept = {"a.mot"}},
    {.name = "OutputWithoutHtml",
     .line = "pelrec info -o map.html a.mot",
     .status = 64,
     .err = "pelrec: -o names the page of --html\nRun pelrec --help for usage.\n",
     .files = {{"a.mot", flashImage()}},
     .absent = {"map.html"}},
    {.name = "OutsideTheFlash",
     .line = "pelrec info --html --flash 0x08000000-0x0800001F -o map.html a.mot",
     .status = 5,
     .err = "pelrec: a.mot:2: data at 0x8000020 lies outside the flash; the nearest region is "
            "0x8000000-0x800001F\n",
     .files = {{"a.mot", flashImage()}},
     .check = "grep -q 'data-kind=\"outside\" data-first=\"0x8000020\"' map.html"},
    {.name = "AFileThatIsNot",
     .line = "pelrec info --html -o map.html missing.mot",
     .status = 1,
     .err = "pelrec: missing.mot: No such file or directory\n",
     .absent = {"map.html"}},
};

// Refusals use the shared Case rows rather than PageCase, since they check status, messages and
// which files are left, not the page's elements.
class InfoHtmlRefuses : public ::testing::TestWithParam<Case> {};

// Each row runs in a fresh folder, so a map.html written by one row can't be seen by another.
TEST_P(InfoHtmlRefuses, LeavesNoPage) {
    const TempDir dir;
    runCase(dir, GetParam());
}

// Instantiated under the same "Lines" prefix as the other Case suites, with rowName giving each
// row its name.
INSTANTIATE_TEST_SUITE_P(Lines, InfoHtmlRefuses, ::testing::ValuesIn(kRefused), rowName);

} // namespace
} // namespace pelrec::testing
