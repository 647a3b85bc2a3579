// SPDX-License-Identifier: MIT
#include "image/htmlmap.h"

#include "formats/hextext.h"
#include "image/checksums.h"
#include "image/memorysize.h"

#include <algorithm>
#include <cstdio>

namespace pelrec {
namespace {

// One row of the map: an address interval over which each side is constant.
struct Row {
    std::string kind; // range gap only-a only-b differs folded
    std::uint64_t first;
    std::uint64_t last;
    // Folded rows count only the non-gap rows they stand for.
    std::size_t count = 1; // ranges in a folded row
    // Set only on differs rows: the lowest address where the two images' bytes disagree.
    std::optional<std::uint64_t> firstDifference;
};

// Escapes the five characters that HTML gives meaning to in text and in quoted attribute values,
// so names and messages show as written.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A name as a POSIX shell takes it whatever it holds.
std::string shellWord(const std::string& name) {
    // A plain word passes as it is. Anything else goes in single quotes, with each quote inside
    // written as '\'', so it's becomes 'it'\''s'. A name that starts with '-' is quoted as well.
    if (!name.empty() &&
        name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                               "0123456789._/-+,:@") == std::string::npos &&
        name[0] != '-')
        return name;
    std::string out = "'";
    for (const char c : name) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string bytesText(std::uint64_t n) {
    return n == 1 ? "1 byte" : std::to_string(n) + " bytes";
}

// Where the byte at address a lies: the range's index, or nothing.
class Lookup {
  public:
    explicit Lookup(const Image& image) : ranges_(image.ranges()) {}
    // Addresses must come in rising order. next_ only moves forward past ranges that end below a,
    // so a whole sweep costs one pass over the ranges.
    const Range* at(std::uint64_t a) {
        while (next_ < ranges_.size() && ranges_[next_].last < a) ++next_;
        if (next_ < ranges_.size() && ranges_[next_].first <= a) return &ranges_[next_];
        return nullptr;
    }

  private:
    const std::vector<Range>& ranges_;
    std::size_t next_ = 0;
};

// Every address where either image's ranges start or stop, sorted and without duplicates. The end
// point is last + 1 in 64 bits, so a range ending at 0xFFFFFFFF gives 0x100000000 and not 0. A
// holding 0x00-0x0F and B holding 0x08-0x1F give 0x00, 0x08, 0x10, 0x20.
std::vector<std::uint64_t> boundaries(const Image& a, const Image* b) {
    std::vector<std::uint64_t> points;
    for (const Image* image : {&a, b}) {
        if (!image) continue;
        for (const Range& r : image->ranges()) {
            points.push_back(r.first);
            points.push_back(std::uint64_t{r.last} + 1);
        }
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    return points;
}

// No range of either image starts or ends between two neighbouring boundaries, so looking each
// side up at the first address settles the whole interval. With the points above, the rows are
// 0x00-0x07 only-a, 0x08-0x0F range or differs, and 0x10-0x1F only-b. Nothing before the first
// range or after the last gets a row.
std::vector<Row> rowsOf(const Image& a, const Image* b) {
    const std::vector<std::uint64_t> points = boundaries(a, b);
    std::vector<Row> rows;
    Lookup inA(a);
    std::optional<Lookup> inB;
    if (b) inB.emplace(*b);
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const std::uint64_t first = points[i], last = points[i + 1] - 1;
        const Range* ra = inA.at(first);
        const Range* rb = inB ? inB->at(first) : nullptr;
        // With one image there is no a or b to tell apart, so its ranges are plain range rows.
        Row row{ra && rb ? "range"
                : ra     ? (b ? "only-a" : "range")
                : rb     ? "only-b"
                         : "gap",
                first,
                last,
                1,
                {}};
        // Both sides hold the interval, so they are compared byte by byte, stopping at the first
        // difference.
        if (ra && rb) {
            for (std::uint64_t x = first; x <= last; ++x) {
                if (ra->data[x - ra->first] != rb->data[x - rb->first]) {
                    row.kind = "differs";
                    row.firstDifference = x;
                    break;
                }
            }
        }
        // Pieces of one kind that touch are one row: a range met by the other
        // side's boundary is still one range where both agree.
        if (!rows.empty() && rows.back().kind == row.kind && rows.back().last + 1 == first &&
            row.kind != "differs" && row.kind != "gap" && b) {
            // Differs rows are never joined, so each keeps its own first difference. Joining
            // happens only when two images are compared.
            rows.back().last = last;
            continue;
        }
        rows.push_back(row);
    }
    return rows;
}

// Runs of rows folded into one each, so that at most most rows remain.
std::vector<Row> folded(const std::vector<Row>& rows, std::size_t most) {
    // Rows are taken in runs of per = ceil(rows / most): 4500 rows with most 2000 give per 3 and
    // 1500 rows. Once folding happens, every row becomes folded, gaps included, and spans from its
    // first row's start to its last row's end.
    if (rows.size() <= most) return rows;
    const std::size_t per = (rows.size() + most - 1) / most;
    std::vector<Row> out;
    for (std::size_t i = 0; i < rows.size(); i += per) {
        const std::size_t end = std::min(rows.size(), i + per);
        Row row{"folded", rows[i].first, rows[end - 1].last, 0, {}};
        for (std::size_t j = i; j < end; ++j)
            if (rows[j].kind != "gap") ++row.count;
        out.push_back(row);
    }
    return out;
}

// Height grows with the size's bit length. Gaps are 22px. Other rows are 28px up to 16 bytes, then
// 4px more per doubling, capped at 160. 256 bytes give bits 8 and 44px; 64 KiB give bits 16 and
// 76px.
int heightOf(const Row& row) {
    const std::uint64_t size = row.last - row.first + 1;
    int bits = 0;
    while (bits < 40 && (std::uint64_t{1} << bits) < size) ++bits;
    return row.kind == "gap" ? 22 : std::min(160, 28 + 4 * std::max(0, bits - 4));
}

std::string attributes(const std::string& kind, std::uint64_t first, std::uint64_t last) {
    return " data-kind=\"" + kind + "\" data-first=\"" + hexText(first) + "\" data-last=\"" +
           hexText(last) + "\"";
}

// Names only a row that starts exactly where a listed range starts; a row cut from the middle of a
// section gets no name.
std::string sectionOf(const MapFile& file, std::uint64_t first) {
    for (const auto& [at, name] : file.sections)
        if (at == first) return name;
    return "";
}

// CRC-32 of the image's own bytes in the row. Where the row meets several ranges, as a folded row
// can, their parts are run through one after another, with nothing added for the holes between
// them.
std::string crcOf(const Image& image, const Row& row) {
    ChecksumAlgorithm crc = *checksumAlgorithm("crc32", nullptr);
    Checksum sum(crc);
    for (const Range& r : image.ranges()) {
        if (r.last < row.first || r.first > row.last) continue;
        const std::uint64_t from = std::max<std::uint64_t>(r.first, row.first);
        const std::uint64_t to = std::min<std::uint64_t>(r.last, row.last);
        sum.update(r.data + (from - r.first), memorySize(to - from + 1));
    }
    char text[16];
    std::snprintf(text, sizeof text, "0x%08llX", static_cast<unsigned long long>(sum.value()));
    return text;
}

// Each kind gets a colour in both the light and the dark scheme. Printing breaks the page after
// each tbody of class page, and htmlMap opens a new one every rowsPerPage rows.
const char kStyle[] = R"(<style>
:root { --text: #1b1b1b; --back: #ffffff; --range: #3b7dd8; --gap: #eeeeee; --only-a: #d88a3b;
  --only-b: #7b3bd8; --differs: #d83b3b; --same: #3bd87b; --line: #bbbbbb; }
@media (prefers-color-scheme: dark) {
  :root { --text: #e6e6e6; --back: #1e1e1e; --range: #5b9df8; --gap: #2e2e2e; --only-a: #f8aa5b;
    --only-b: #9b5bf8; --differs: #f85b5b; --same: #5bf89b; --line: #555555; } }
body { color: var(--text); background: var(--back); font: 14px/1.4 sans-serif; margin: 1.5em; }
h1 { font-size: 1.3em; } h2 { font-size: 1.1em; }
table.map { border-collapse: collapse; }
table.map td { border-top: 1px solid var(--line); padding: 2px 8px; vertical-align: top; }
td.address { font-family: monospace; text-align: right; white-space: nowrap; }
td.block { width: 14em; }
.range { background: var(--range); color: #fff; } .gap { background: var(--gap); }
.only-a { background: var(--only-a); color: #fff; } .only-b { background: var(--only-b); color: #fff; }
.differs { background: var(--differs); color: #fff; } .folded { background: var(--range); color: #fff; opacity: .75; }
.start { font-weight: bold; } .damage { color: var(--differs); }
code { font-family: monospace; font-size: .95em; }
.same { color: var(--same); font-weight: bold; }
@media print { tbody.page { break-after: page; } }
</style>
)";

// One file's cell of a row: what it holds there, or that it holds nothing
// there while the other file does; its start address where it lies in the row;
// the first file's bytes set twice.
std::string blockCell(const Row& row, const MapFile& f, const MapFile& a, const MapFile* b,
                      bool holds) {
    // holds says whether f has bytes in this row. htmlMap passes false for the first file on
    // only-b rows and for the second on only-a rows; those cells then show as gaps that name the
    // file lacking the bytes.
    const std::uint64_t size = row.last - row.first + 1;
    const bool gap = row.kind == "gap" || !holds;
    std::string cell = "<td class=\"block " + (gap ? std::string("gap") : row.kind) + "\">";
    if (row.kind == "gap") {
        cell += bytesText(size) + " not set";
    } else if (!holds) {
        cell += "not in " + escaped(f.name);
    } else if (row.kind == "folded") {
        cell += std::to_string(row.count) + " ranges folded, " + hexText(row.first) + "-" +
                hexText(row.last);
    } else {
        cell += bytesText(size);
        if (row.kind == "differs") cell += ", differs first at " + hexText(*row.firstDifference);
        if (row.kind == "only-a") cell += ", only in " + escaped(a.name);
        if (row.kind == "only-b" && b) cell += ", only in " + escaped(b->name);
        cell += "<br>CRC-32 " + crcOf(*f.image, row);
        const std::string section = sectionOf(f, row.first);
        if (!section.empty()) cell += "<br>section " + escaped(section);
    }
    // The start mark is added whether or not this file holds the row, so a start address inside a
    // hole still shows.
    if (f.image->start()) {
        const std::uint64_t s = *f.image->start();
        if (s >= row.first && s <= row.last)
            cell += "<br><span class=\"start\"" + attributes("start", s, s) + ">start " +
                    hexText(s) + (b ? " (" + escaped(f.name) + ")" : "") + "</span>";
    }
    // Overlaps are listed only in the first file's column, f being compared with a by address, on
    // every row they touch.
    if (&f == &a)
        for (const Conflict& c : a.image->conflicts())
            if (c.first <= row.last && c.last >= row.first)
                cell += "<br><span class=\"damage\"" + attributes("damage", c.first, c.last) +
                        ">set twice: " + hexText(c.first) + "-" + hexText(c.last) + "</span>";
    return cell + "</td>";
}

} // namespace

std::string htmlMap(const MapFile& a, const MapFile* b, const MapSettings& settings) {
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"color-scheme\" content=\"light dark\">\n<title>" +
                       escaped(a.name) + (b ? " and " + escaped(b->name) : std::string()) +
                       "</title>\n" + kStyle + "</head>\n<body>\n";
    page += "<h1>" + escaped(a.name) + " (" + escaped(a.format) + ")" +
            (b ? " and " + escaped(b->name) + " (" + escaped(b->format) + ")" : std::string()) +
            "</h1>\n";
    const std::vector<Row> rows =
        folded(rowsOf(*a.image, b ? b->image : nullptr), settings.mostRows);

    // What is said of the whole: sums, the ROM's end, the fill, the start addresses.
    page += "<ul class=\"facts\">\n";
    for (const MapFile* f : {&a, b}) {
        if (!f) continue;
        const std::string who = b ? escaped(f->name) + ": " : "";
        if (!f->sums.empty()) page += "<li>" + who + escaped(f->sums) + "</li>\n";
        if (f->image->start())
            page += "<li" + attributes("start", *f->image->start(), *f->image->start()) + ">" +
                    who + "start address " + hexText(*f->image->start()) + "</li>\n";
        else
            page += "<li>" + who + "no start address</li>\n";
    }
    // romEnd is the address after the ROM, so the last address shown is one less.
    if (settings.romEnd) page += "<li>ROM ends at " + hexText(*settings.romEnd - 1) + "</li>\n";
    for (const MapRegion& region : settings.flash) {
        // The size is taken in 64 bits, so a region 0-0xFFFFFFFF gives 0x100000000 bytes and not
        // 0. The percentage rounds down: 3000 of 4096 gives 73%.
        const std::uint64_t size = std::uint64_t{region.last} - region.first + 1;
        page += "<li" + attributes("flash", region.first, region.last) + ">flash " +
                hexText(region.first) + "-" + hexText(region.last) + ": " +
                std::to_string(region.used) + " of " + bytesText(size) + " used (" +
                std::to_string(region.used * 100 / size) + "%)<meter value=\"" +
                std::to_string(region.used) + "\" max=\"" + std::to_string(size) +
                "\"></meter></li>\n";
    }
    if (settings.outside)
        page += "<li class=\"damage\"" +
                attributes("outside", settings.outside->address, settings.outside->address) + ">" +
                escaped(settings.outside->what) + "</li>\n";
    page += "<li>gaps are " + hexText(settings.fill) + " in a binary output</li>\n";
    if (b) {
        // The page says the same only when no row is only-a, only-b, differs or folded and the
        // start addresses match, both absent included. A folded map therefore never says the same.
        const bool same =
            std::all_of(rows.begin(), rows.end(),
                        [](const Row& r) { return r.kind == "range" || r.kind == "gap"; }) &&
            a.image->start() == b->image->start();
        if (same) page += "<li class=\"same\">the same</li>\n";
    }
    page += "</ul>\n";

    page += "<table class=\"map\">\n";
    if (b)
        page += "<thead><tr><th>addresses</th><th>" + escaped(a.name) + "</th><th>" +
                escaped(b->name) + "</th><th></th></tr></thead>\n";
    page += "<tbody class=\"page\">\n";
    std::size_t onPage = 0;
    for (const Row& row : rows) {
        // Every rowsPerPage rows, one tbody closes and another opens; these are the breaks the
        // print style pages on.
        if (onPage == settings.rowsPerPage) {
            page += "</tbody>\n<tbody class=\"page\">\n";
            onPage = 0;
        }
        ++onPage;
        page += "<tr" + attributes(row.kind, row.first, row.last) +
                (row.firstDifference ? " data-difference=\"" + hexText(*row.firstDifference) + "\""
                                     : "") +
                (row.kind == "folded" ? " data-count=\"" + std::to_string(row.count) + "\"" : "") +
                " style=\"height:" + std::to_string(heightOf(row)) + "px\">";
        page +=
            "<td class=\"address\">" + hexText(row.first) + "<br>" + hexText(row.last) + "</td>";
        // A row's columns: a holds the row unless it is only-b, and b holds it unless it is
        // only-a. Gap and folded rows go to both.
        if (b) {
            // Side by side: each file's column on the one scale of addresses.
            page += blockCell(row, a, a, b, row.kind != "only-b");
            page += blockCell(row, *b, a, b, row.kind != "only-a");
        } else {
            page += blockCell(row, a, a, nullptr, true);
        }
        // The command cell is offered only where the first file has bytes of its own (range,
        // only-a or differs). The command crops that input to the row and writes a file named by
        // the row's start. Its words are quoted for the shell first, then escaped for HTML.
        if (row.kind != "gap" && row.kind != "folded" && row.kind != "only-b")
            page += "<td><code>pelrec convert --crop " + hexText(row.first) + "-" +
                    hexText(row.last) + " " + escaped(shellWord(a.name)) + " -o " +
                    escaped(shellWord(hexText(row.first) + ".bin")) + "</code></td>";
        page += "</tr>\n";
    }
    page += "</tbody>\n</table>\n";

    for (const MapFile* f : {&a, b}) {
        if (!f || f->damage.empty()) continue;
        page += "<h2>Damage in " + escaped(f->name) + "</h2>\n<ul>\n";
        for (const MapDamage& d : f->damage)
            page += "<li class=\"damage\" data-kind=\"damage\" data-line=\"" +
                    std::to_string(d.line) + "\">" + escaped(f->name) +
                    (d.line ? ":" + std::to_string(d.line) : "") + ": " + escaped(d.what) +
                    "</li>\n";
        page += "</ul>\n";
    }
    page += "</body>\n</html>\n";
    return page;
}

} // namespace pelrec
