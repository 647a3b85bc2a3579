// SPDX-License-Identifier: MIT
// The memory map read as a browser reads it: Python's own HTML parser lists
// the elements that carry a data-kind, with their data-first and data-last, and
// the text of the page.
#include "image/htmlmap.h"
#include "peerrun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelrec {
namespace {

// Prints one line for each start tag that has a data-kind attribute: the kind, then data-first,
// data-last and data-difference, with '-' for any of them that is absent. A real HTML parser reads
// the page, so the expectations below do not depend on attribute order, quoting or escaping.
constexpr char kParser[] = R"(
import sys
from html.parser import HTMLParser
class P(HTMLParser):
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if 'data-kind' in a:
            print(a['data-kind'], a.get('data-first', '-'), a.get('data-last', '-'), a.get('data-difference', '-'))
P().feed(open(sys.argv[1], encoding='utf-8').read())
)";

// One piece to put: its bytes, placed from this address upward.
struct Bytes {
    std::uint32_t address;
    std::vector<unsigned char> data;
};

// Each put is checked with EXPECT_TRUE, so a refused piece fails the test but the rest are still
// put. The origin is left empty, and a start of nullopt leaves the image without a start address.
Image imageOf(const std::vector<Bytes>& pieces, std::optional<std::uint32_t> start = {}) {
    Image image;
    for (const Bytes& b : pieces)
        EXPECT_TRUE(image.put(b.address, b.data.data(), b.data.size(), {}));
    image.setStart(start);
    return image;
}

// Each test gets its own temporary directory, and elements() writes its files there.
class HtmlMap : public ::testing::Test {
  protected:
    testing::TempDir dir_;
    // The elements of the page, "KIND FIRST LAST DIFFERENCE" each.
    std::vector<std::string> elements(const std::string& page) {
        // Both files keep fixed names, so a second call in the same test overwrites the page and
        // the script from the first call.
        const std::string path = dir_ / "map.html", script = dir_ / "parse.py";
        testing::writeFile(path, page);
        testing::writeFile(script, kParser);
        // Both paths are quoted for the shell. Only the standard output is kept and the exit
        // status is not looked at, so a parse failure shows up as elements that are missing from
        // the list.
        const std::string out =
            testing::runPeer(dir_, "/usr/bin/python3 " + testing::quoted(script) + " " +
                                       testing::quoted(path))
                .out;
        std::vector<std::string> lines;
        // A line is kept only if it ends in '\n'. Python's print ends every line that way, so
        // "a\nb\n" gives "a" and "b".
        for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
            lines.push_back(out.substr(at, end - at));
        return lines;
    }
};

// Addresses come back in hex without leading zeros. The start element appears once ahead of the
// ranges and once again right after the range that holds it.
TEST_F(HtmlMap, ShowsRangesGapsAndTheStartOfASparseFlashImage) {
    // The first piece holds 0x1234 bytes, so it ends at 0x08001233 and the gap runs from
    // 0x08001234 up to 0x08001FFF. The 16 bytes at 0x08002000 end at 0x0800200F.
    const Image image = imageOf({{0x08000000, std::vector<unsigned char>(0x1234, 0x20)},
                                 {0x08002000, std::vector<unsigned char>(16, 0x12)},
                                 {0x1FFFC000, {0xAA, 0x55, 0xAA, 0x55}}},
                                0x08000195);
    // The last field is free text, and the page must carry it word for word.
    const MapFile file{"stm32.hex", "Intel HEX", &image, {}, {}, "sums: sum8 0x00"};
    const std::string page = htmlMap(file, nullptr, {});
    EXPECT_EQ(elements(page), (std::vector<std::string>{
                                  "start 0x8000195 0x8000195 -",
                                  "range 0x8000000 0x8001233 -",
                                  "start 0x8000195 0x8000195 -",
                                  "gap 0x8001234 0x8001FFF -",
                                  "range 0x8002000 0x800200F -",
                                  "gap 0x8002010 0x1FFFBFFF -",
                                  "range 0x1FFFC000 0x1FFFC003 -",
                              }));
    // The page gives a command that extracts each range. The output file is named after the
    // range's first address.
    EXPECT_NE(page.find("pelrec convert --crop 0x1FFFC000-0x1FFFC003 stm32.hex -o 0x1FFFC000.bin"),
              std::string::npos);
    EXPECT_NE(page.find("sums: sum8 0x00"), std::string::npos);
    EXPECT_EQ(page.find("<script"), std::string::npos);
    // The page must stand alone: it has no script and no link that could fetch anything.
    EXPECT_EQ(page.find("http"), std::string::npos); // nothing fetched
}

TEST_F(HtmlMap, MarksOverlapsAndListsDamagedLines) {
    Image image;
    const unsigned char a[] = {1, 2, 3, 4}, b[] = {9, 9};
    ASSERT_TRUE(image.put(0x100, a, 4, {0, 1}));
    ASSERT_TRUE(image.put(0x102, b, 2, {0, 2}));
    const MapFile file{"o<v>.hex", "Intel HEX", &image, {}, {{3, "checksum 0x22, should be 0x25"}},
                       ""};
    const std::string page = htmlMap(file, nullptr, {});
    EXPECT_EQ(elements(page), (std::vector<std::string>{"range 0x100 0x103 -",
                                                        "damage 0x102 0x103 -", "damage - - -"}));
    // The file name is HTML-escaped wherever it is shown, here ahead of the damaged line's number
    // and message.
    EXPECT_NE(page.find("o&lt;v&gt;.hex:3: checksum 0x22, should be 0x25"), std::string::npos);
    // A name is quoted for the shell in the line that extracts a range.
    EXPECT_NE(page.find("--crop 0x100-0x103 &#39;o&lt;v&gt;.hex&#39; -o"), std::string::npos);
}

// Sections are given as pairs of an address and a name, and the page labels the range that starts
// at each address.
TEST_F(HtmlMap, NamesTheSectionOfEachRange) {
    const Image image = imageOf({{0x1000, {1, 2}}, {0x2000, {3}}});
    const MapFile file{"app.elf", "ELF", &image, {{0x1000, ".text"}, {0x2000, ".data"}}, {}, ""};
    const std::string page = htmlMap(file, nullptr, {});
    EXPECT_NE(page.find("section .text"), std::string::npos);
    EXPECT_NE(page.find("section .data"), std::string::npos);
}

// Two images drawn on one page, the elements expected from that page, and whether the page should
// say the two are "the same".
struct PairCase {
    std::string name;
    Image a;
    Image b;
    std::vector<std::string> elements;
    bool same;
};

// Each case is a small variation on the same 8 bytes at 0x100. The data-difference field is filled
// in only for a differs element, and it names the first byte that differs.
TEST_F(HtmlMap, DrawsTwoFilesOnOneScale) {
    const std::vector<unsigned char> data(8, 0x11);
    std::vector<unsigned char> changed = data;
    // Byte 5 of the range at 0x100 is what makes OneByte expect a difference at 0x105. InAGap
    // expects the single byte that only b has at 0x180 to split a's gap into two gaps.
    // OnlyTheStart has equal bytes and different starts, which is enough to rule out "the same".
    changed[5] = 0x12;
    const PairCase cases[] = {
        {"Same", imageOf({{0x100, data}}), imageOf({{0x100, data}}), {"range 0x100 0x107 -"}, true},
        {"OneByte",
         imageOf({{0x100, data}}),
         imageOf({{0x100, changed}}),
         {"differs 0x100 0x107 0x105"},
         false},
        {"InAGap",
         imageOf({{0x100, data}, {0x200, data}}),
         imageOf({{0x100, data}, {0x180, {0}}, {0x200, data}}),
         {"range 0x100 0x107 -", "gap 0x108 0x17F -", "only-b 0x180 0x180 -", "gap 0x181 0x1FF -",
          "range 0x200 0x207 -"},
         false},
        {"OnlyTheStart",
         imageOf({{0x100, data}}, 0x100),
         imageOf({{0x100, data}}, 0x104),
         {"start 0x100 0x100 -", "start 0x104 0x104 -", "range 0x100 0x107 -",
          "start 0x100 0x100 -", "start 0x104 0x104 -"},
         false},
        {"OnlyInA", imageOf({{0x100, data}}), imageOf({}), {"only-a 0x100 0x107 -"}, false},
    };
    for (const PairCase& c : cases) {
        const MapFile a{"a.hex", "Intel HEX", &c.a, {}, {}, ""};
        const MapFile b{"b.hex", "Intel HEX", &c.b, {}, {}, ""};
        const std::string page = htmlMap(a, &b, {});
        EXPECT_EQ(elements(page), c.elements) << c.name;
        // The phrase "the same" must appear exactly when the case marks the two images as equal,
        // including their start addresses.
        EXPECT_EQ(page.find("the same") != std::string::npos, c.same) << c.name;
    }
}

// The 10000 one-byte ranges sit 0x100 apart, so none of them join. The page must fold them into
// groups to stay under 1 MiB.
TEST_F(HtmlMap, TenThousandRangesFoldIntoAPageUnderOneMegabyte) {
    Image image;
    const unsigned char byte = 0x5A;
    for (std::uint32_t i = 0; i < 10000; ++i) ASSERT_TRUE(image.put(i * 0x100, &byte, 1, {}));
    const MapFile file{"many.hex", "Intel HEX", &image, {}, {}, ""};
    const std::string page = htmlMap(file, nullptr, {});
    EXPECT_LT(page.size(), 1u << 20);
    const std::vector<std::string> found = elements(page);
    ASSERT_FALSE(found.empty());
    // The 17 characters are "folded " plus "0x0 " plus "0x4FF ". So the first fold runs from 0x0
    // to 0x4FF: the ranges at 0x000 through 0x400 and the gaps that follow them.
    EXPECT_EQ(found.front().substr(0, 17), "folded 0x0 0x4FF ");
    EXPECT_EQ(found.back().substr(0, 7), "folded ");
    // The last byte lies at 9999 * 0x100 = 0x270F00. The spaces around it make sure it is matched
    // as a whole field of the last fold.
    EXPECT_NE(found.back().find(" 0x270F00 "), std::string::npos);
}

} // namespace
} // namespace pelrec
