// SPDX-License-Identifier: MIT
// Every numeric option of every verb, and merge's NAME@ADDR, read by one
// grammar: decimal digits (a leading zero is still decimal), 0x and hex
// digits, 0b and binary ones, 0o and octal ones. A text that is not a number
// and one out of range are told alike for every option, with the text as typed.
#include "command.h"
#include "fixtures.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace pelrec::testing {
namespace {

// One row: a number typed into a command line, and either another spelling that must behave
// exactly the same or the usage error it must cause. verb and option name the place being tested,
// and EveryNumericOptionHasRows matches these against each verb's --help.
struct NumberCase {
    const char* name;
    const char* verb;
    const char* option; // "@ADDR" for merge's placed inputs
    const char* line;   // {} stands for the number
    // Substituted for {} in line and always run; when same is null, this is the run whose refusal
    // is checked.
    const char* typed;
    // The text that must give the same status, output and messages; else the
    // usage error's message.
    const char* same = nullptr;
    // The message as the tool prints it after "pelrec: " and before the help hint, both of which
    // usage() adds. Read only when same is null.
    const char* err = nullptr;
};

using pelrec::testing::operator<<;

// Puts number where {} stands in line; only the first {} is replaced. A line without one makes
// find return npos, and replace then throws std::out_of_range.
std::string with(std::string line, const std::string& number) {
    return line.replace(line.find("{}"), 2, number);
}

// A usage error as the tool prints it on stderr: usage("--fill: 256 is out of range: 0x00 to
// 0xFF") gives that text after "pelrec: ", followed by the line pointing to --help.
std::string usage(const std::string& what) {
    return "pelrec: " + what + "\nRun pelrec --help for usage.\n";
}

class Numbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(Numbers, ReadByOneGrammar) {
    const NumberCase& c = GetParam();
    const TempDir dir;
    // The rows' lines name input files they never create, such as pattern40.bin or flash.mot, so
    // the fixtures are put in dir before either run.
    writeFixtures(dir);
    const Ran typed = sh(dir, with(c.line, c.typed));
    // A refused number must give status 64 and nothing on stdout, so the refusal comes before any
    // output is written.
    if (c.same == nullptr) {
        EXPECT_EQ(typed.status, 64);
        EXPECT_EQ(typed.err, usage(c.err));
        EXPECT_EQ(typed.out, "");
        return;
    }
    const Ran same = sh(dir, with(c.line, c.same));
    // The same spelling must succeed on its own; otherwise two identical failures would pass as
    // equal behaviour.
    EXPECT_EQ(same.status, 0) << same.err;
    EXPECT_EQ(typed.status, same.status) << typed.err;
    // Stderr must match too, so a warning that one spelling gives and the other does not makes the
    // row fail.
    EXPECT_EQ(typed.err, same.err);
    // Using == inside EXPECT_TRUE reports only the message below, not the two outputs, which in
    // some rows are raw bytes from --to bin.
    EXPECT_TRUE(typed.out == same.out) << "the output differs from " << c.same << "'s";
}

// Each row appends its option and {} to one of these prefixes; adjacent string literals join at
// compile time.
#define CONVERT_TO_HEX "pelrec convert pattern40.bin --to hex -o - "
#define MERGE_TO_HEX "pelrec merge pattern40.bin --to hex -o - "

// Each accepted row pairs two spellings of one value: 010 with 10 shows that a leading zero stays
// decimal, 0o377 is 255, 0b100000000 is 256, and 0x10-0x1F is 16-31. Refusals quote the text as
// typed and add its hex form where the typed text is decimal, as in 4294967296 (0x100000000) or
// 600-0x200 (0x258-0x200), where 600 is 0x258 and so lies past 0x200. 99999999999999999999999, too
// big even for 64 bits, is told out of range, not "not a number".
const NumberCase kCases[] = {
    // convert: each option, a leading zero, another radix, and a refusal.
    {"ConvertBaseLeadingZero", "convert", "--base", CONVERT_TO_HEX "--base {}", "010", "10"},
    {"ConvertBaseHex", "convert", "--base", CONVERT_TO_HEX "--base {}", "0x08000000", "134217728"},
    {"ConvertBasePast32Bits", "convert", "--base", CONVERT_TO_HEX "--base {}", "0x100000000",
     nullptr, "--base: 0x100000000 is out of range: 0 to 0xFFFFFFFF"},
    {"ConvertBaseWithTwoPrefixes", "convert", "--base", CONVERT_TO_HEX "--base {}", "0x0x10",
     nullptr, "--base: 0x0x10 is not a number: 'x' is not a hex digit"},
    {"ConvertBasePrefixAlone", "convert", "--base", CONVERT_TO_HEX "--base {}", "0x", nullptr,
     "--base: 0x is not a number: no hex digits after 0x"},
    {"ConvertStartLeadingZero", "convert", "--start", CONVERT_TO_HEX "--start {}", "0100", "100"},
    {"ConvertStartBinary", "convert", "--start", CONVERT_TO_HEX "--start {}", "0b100000000", "256"},
    {"ConvertStartNegative", "convert", "--start", CONVERT_TO_HEX "--start {}", "-1", nullptr,
     "--start: -1 is not a number: no sign is taken"},
    {"ConvertFillLeadingZero", "convert", "--fill",
     "pelrec convert pattern40.hex --rom 16k --to bin -o - --fill {}", "010", "10"},
    {"ConvertFillOctal", "convert", "--fill",
     "pelrec convert pattern40.hex --rom 16k --to bin -o - --fill {}", "0o377", "255"},
    {"ConvertFillPastAByte", "convert", "--fill",
     "pelrec convert pattern40.hex --rom 16k --to bin -o - --fill {}", "256", nullptr,
     "--fill: 256 is out of range: 0x00 to 0xFF"},
    {"ConvertRecordBytesLeadingZero", "convert", "--record-bytes",
     CONVERT_TO_HEX "--record-bytes {}", "010", "10"},
    {"ConvertRecordBytesHex", "convert", "--record-bytes", CONVERT_TO_HEX "--record-bytes {}",
     "0x20", "32"},
    {"ConvertRecordBytesBinary", "convert", "--record-bytes", CONVERT_TO_HEX "--record-bytes {}",
     "0b11", "3"},
    {"ConvertRecordBytesZero", "convert", "--record-bytes", CONVERT_TO_HEX "--record-bytes {}", "0",
     nullptr, "--record-bytes: 0 is out of range: 1 to 255"},
    {"ConvertRecordBytesPast64Bits", "convert", "--record-bytes",
     CONVERT_TO_HEX "--record-bytes {}", "99999999999999999999999", nullptr,
     "--record-bytes: 99999999999999999999999 is out of range: 1 to 255"},
    {"ConvertSwapLeadingZero", "convert", "--swap", CONVERT_TO_HEX "--swap {}", "02", "2"},
    {"ConvertSwapHex", "convert", "--swap", CONVERT_TO_HEX "--swap {}", "0x4", "4"},
    {"ConvertSwapWithAPoint", "convert", "--swap", CONVERT_TO_HEX "--swap {}", "2.0", nullptr,
     "--swap: 2.0 is not a number: '.' is not a decimal digit"},
    {"ConvertSwapNotAWidth", "convert", "--swap", CONVERT_TO_HEX "--swap {}", "3", nullptr,
     "--swap: 3 is out of range: 2 or 4"},
    {"ConvertCropLeadingZeros", "convert", "--crop", CONVERT_TO_HEX "--crop {}", "010-020",
     "10-20"},
    {"ConvertCropHex", "convert", "--crop", CONVERT_TO_HEX "--crop {}", "0x10-0x1F", "16-31"},
    {"ConvertCropBadLast", "convert", "--crop", CONVERT_TO_HEX "--crop {}", "0-0x1G", nullptr,
     "--crop: 0x1G is not a number: 'G' is not a hex digit"},
    {"ConvertCropBackwards", "convert", "--crop", CONVERT_TO_HEX "--crop {}", "5-1", nullptr,
     "--crop: 5-1 is not FIRST-LAST, two addresses in order"},
    // A decimal address is told in hex too: 600 is not 0x600.
    {"ConvertCropBackwardsInDecimal", "convert", "--crop", CONVERT_TO_HEX "--crop {}", "600-0x200",
     nullptr, "--crop: 600-0x200 (0x258-0x200) is not FIRST-LAST, two addresses in order"},
    {"ConvertChecksumLeadingZero", "convert", "--checksum", CONVERT_TO_HEX "--checksum sum16-le@{}",
     "0100", "100"},
    {"ConvertChecksumOctal", "convert", "--checksum", CONVERT_TO_HEX "--checksum crc32-be@{}",
     "0o100", "64"},
    {"ConvertChecksumPast32Bits", "convert", "--checksum", CONVERT_TO_HEX "--checksum crc32-le@{}",
     "4294967296", nullptr,
     "--checksum: 4294967296 (0x100000000) is out of range: 0 to 0xFFFFFFFF"},
    {"ConvertChecksumEmptyPlace", "convert", "--checksum", CONVERT_TO_HEX "--checksum crc32-le@{}",
     "", nullptr, "--checksum: an empty value is not a number"},
    // merge takes convert's options and places binary inputs at @ADDR.
    {"MergeBaseLeadingZero", "merge", "--base", MERGE_TO_HEX "--base {}", "010", "10"},
    {"MergeStartHex", "merge", "--start", MERGE_TO_HEX "--start {}", "0x10", "16"},
    {"MergeFillLeadingZero", "merge", "--fill", MERGE_TO_HEX "--checksum sum16-le@64 --fill {}",
     "010", "10"},
    {"MergeRecordBytesLeadingZero", "merge", "--record-bytes", MERGE_TO_HEX "--record-bytes {}",
     "010", "10"},
    {"MergeSwapOctal", "merge", "--swap", MERGE_TO_HEX "--swap {}", "0o2", "2"},
    {"ConvertWordWidthHex", "convert", "--word-width",
     "pelrec convert pattern40.bin --to vmem -o - --word-width {}", "0x4", "4"},
    {"ConvertWordWidthNotAWidth", "convert", "--word-width",
     "pelrec convert pattern40.bin --to vmem -o - --word-width {}", "3", nullptr,
     "--word-width: 3 is out of range: 1, 2, 4 or 8"},
    {"MergeWordWidthBinary", "merge", "--word-width",
     "pelrec merge pattern40.bin --to mif -o - --word-width {}", "0b10", "2"},
    {"ConvertAddressUnitLeadingZero", "convert", "--address-unit",
     CONVERT_TO_HEX "--address-unit {}", "02", "2"},
    {"MergeAddressUnitNotAUnit", "merge", "--address-unit", MERGE_TO_HEX "--address-unit {}", "1",
     nullptr, "--address-unit: 1 is out of range: 2 or 4"},
    {"MergeCropLeadingZero", "merge", "--crop", MERGE_TO_HEX "--crop {}", "0-010", "0-10"},
    {"MergeChecksumHex", "merge", "--checksum", MERGE_TO_HEX "--checksum sum16-be@{}", "0x40",
     "64"},
    {"MergeRecordBytesPastAByte", "merge", "--record-bytes", MERGE_TO_HEX "--record-bytes {}",
     "0x100", nullptr, "--record-bytes: 0x100 is out of range: 1 to 255"},
    {"MergePlacedLeadingZero", "merge", "@ADDR",
     "pelrec merge pattern40.hex pattern40.bin@{} --to hex -o -", "0100", "100"},
    {"MergePlacedBinary", "merge", "@ADDR",
     "pelrec merge pattern40.hex pattern40.bin@{} --to hex -o -", "0b1000000", "64"},
    {"MergePlacedNotANumber", "merge", "@ADDR",
     "pelrec merge pattern40.hex pattern40.bin@{} --to hex -o -", "0x4O", nullptr,
     "pattern40.bin@0x4O: 0x4O is not a number: 'O' is not a hex digit"},
    {"MergePlacedPast32Bits", "merge", "@ADDR",
     "pelrec merge pattern40.hex pattern40.bin@{} --to hex -o -", "0x100000000", nullptr,
     "pattern40.bin@0x100000000: 0x100000000 is out of range: 0 to 0xFFFFFFFF"},
    // split and join: their own options and those of convert they take.
    {"SplitBaseLeadingZero", "split", "--base",
     "pelrec split flash.mot --to bin a.bin b.bin --base {} && cat a.bin b.bin", "0134217728",
     "134217728"},
    {"SplitCropHex", "split", "--crop",
     "pelrec split pattern40.hex --to hex a.hex b.hex --crop {} && cat a.hex b.hex", "0x4-0x13",
     "4-19"},
    {"SplitLanesLeadingZero", "split", "--lanes",
     "pelrec split pattern40.hex --to hex a b c d --lanes {} && cat a b c d", "04", "4"},
    {"SplitLanesNotALaneCount", "split", "--lanes",
     "pelrec split pattern40.hex --to hex a b c --lanes {}", "3", nullptr,
     "--lanes: 3 is out of range: 2 or 4"},
    {"SplitWidthBinary", "split", "--width",
     "pelrec split pattern40.hex --to hex a b --width {} && cat a b", "0b10", "2"},
    {"SplitWidthZero", "split", "--width", "pelrec split pattern40.hex --to hex a b --width {}",
     "00", nullptr, "--width: 00 is out of range: 1 or 2"},
#define JOIN_TO_HEX                                                                                \
    "pelrec split pattern40.bin a.bin b.bin && pelrec join a.bin b.bin --to hex -o - "
    {"JoinStartLeadingZero", "join", "--start", JOIN_TO_HEX "--start {}", "010", "10"},
    {"JoinFillHex", "join", "--fill",
     "pelrec split pattern40.bin --to hex a.hex b.hex && pelrec join a.hex b.hex --rom 16k -o - "
     "--to bin --fill {}",
     "0x7F", "127"},
    {"JoinRecordBytesLeadingZero", "join", "--record-bytes", JOIN_TO_HEX "--record-bytes {}", "016",
     "16"},
    {"JoinLanesLeadingZero", "join", "--lanes", JOIN_TO_HEX "--lanes {}", "02", "2"},
    {"JoinWidthHex", "join", "--width", JOIN_TO_HEX "--width {}", "0x2", "2"},
    {"JoinWidthSigned", "join", "--width", JOIN_TO_HEX "--width {}", "+1", nullptr,
     "--width: +1 is not a number: no sign is taken"},
    // compare and info.
    // Equal only where --base puts the first file where @ADDR puts the second.
    {"CompareBaseLeadingZero", "compare", "--base",
     "pelrec compare pattern40.bin pattern40.bin@134217728 --base {}", "0134217728", "134217728"},
    {"CompareCropLeadingZero", "compare", "--crop",
     "pelrec compare pattern40.hex pattern40.bin --crop {}", "010-020", "10-20"},
    {"CompareCropNotANumber", "compare", "--crop",
     "pelrec compare pattern40.hex pattern40.bin --crop {}", "0x10-0x2G", nullptr,
     "--crop: 0x2G is not a number: 'G' is not a hex digit"},
    {"CompareBaseNotANumber", "compare", "--base",
     "pelrec compare flash.mot pattern40.bin --base {}", "0x8000000O", nullptr,
     "--base: 0x8000000O is not a number: 'O' is not a hex digit"},
    {"CompareFillLeadingZero", "compare", "--fill",
     "pelrec compare pattern40.hex expected-16k.bin --fill {}", "0255", "255"},
    {"InfoFillLeadingZero", "info", "--fill", "pelrec info pattern40.hex --fill {}", "010", "10"},
    {"InfoBaseHex", "info", "--base", "pelrec info pattern40.bin --base {}", "0x100", "256"},
    {"InfoBasePast32Bits", "info", "--base", "pelrec info pattern40.bin --base {}", "4294967296",
     nullptr, "--base: 4294967296 (0x100000000) is out of range: 0 to 0xFFFFFFFF"},
    {"InfoCropLeadingZero", "info", "--crop", "pelrec info pattern40.hex --crop {}", "0-010",
     "0-10"},
    {"InfoFillNotANumber", "info", "--fill", "pelrec info pattern40.hex --fill {}", "ff", nullptr,
     "--fill: ff is not a number: 'f' is not a decimal digit"},
    // The flash an image must fit, in each verb that takes it.
    {"ConvertFlashHex", "convert", "--flash", CONVERT_TO_HEX "--flash {}", "0x0-0x27", "0-39"},
    {"ConvertFlashBackwards", "convert", "--flash", CONVERT_TO_HEX "--flash {}", "0x27-0", nullptr,
     "--flash: 0x27-0 is not FIRST-LAST, two addresses in order"},
    {"ConvertWriteSizeLeadingZero", "convert", "--write-size", CONVERT_TO_HEX "--write-size {}",
     "016", "16"},
    {"ConvertWriteSizeHex", "convert", "--write-size", CONVERT_TO_HEX "--write-size {}", "0x100",
     "256"},
    {"ConvertWriteSizeNotAPowerOfTwo", "convert", "--write-size", CONVERT_TO_HEX "--write-size {}",
     "24", nullptr, "--write-size: 24 is out of range: a power of two, 1 to 65536"},
    {"ConvertWriteSizeZero", "convert", "--write-size", CONVERT_TO_HEX "--write-size {}", "0",
     nullptr, "--write-size: 0 is out of range: a power of two, 1 to 65536"},
    {"ConvertErasedBinary", "convert", "--erased",
     "pelrec convert pattern40.hex --rom 16k --to bin -o - --erased {}", "0b1010", "10"},
    {"ConvertErasedPastAByte", "convert", "--erased",
     "pelrec convert pattern40.hex --rom 16k --to bin -o - --erased {}", "0x100", nullptr,
     "--erased: 0x100 is out of range: 0x00 to 0xFF"},
    {"MergeFlashLeadingZero", "merge", "--flash", MERGE_TO_HEX "--flash {}", "00-040", "0-40"},
    {"MergeWriteSizeOctal", "merge", "--write-size", MERGE_TO_HEX "--write-size {}", "0o20", "16"},
    {"MergeErasedHex", "merge", "--erased", MERGE_TO_HEX "--checksum sum16-le@64 --erased {}",
     "0x10", "16"},
    {"InfoFlashHex", "info", "--flash", "pelrec info pattern40.hex --flash {}", "0x0-0x3FFF",
     "0-16383"},
    {"InfoWriteSizeLeadingZero", "info", "--write-size",
     "pelrec info pattern40.hex --flash 0-0xFF --write-size {}", "032", "32"},
    {"InfoErasedHex", "info", "--erased", "pelrec info pattern40.hex --erased {}", "0x7f", "127"},
    {"CheckFlashLeadingZero", "check", "--flash", "pelrec check pattern40.hex --flash {}", "0-039",
     "0-39"},
    {"CheckFlashNotANumber", "check", "--flash", "pelrec check pattern40.hex --flash {}", "0-0x2Z",
     nullptr, "--flash: 0x2Z is not a number: 'Z' is not a hex digit"},
};

// rowName takes each test's name from the row's first field, so that field must be unique across
// kCases.
INSTANTIATE_TEST_SUITE_P(Rows, Numbers, ::testing::ValuesIn(kCases), rowName);

// "  --base ADDR  ...": the option of a help line whose value is a number
// (or holds one); empty for any other line. By hand, not std::regex, which
// g++ 12 warns about under the sanitizers (maybe-uninitialized).
std::string numericOptionOf(const std::string& line) {
    // The value names that mark a number in a help line: FIRST-LAST is a range such as --crop
    // takes, and KIND@ADDR is a checksum kind with its address. Being static, the set is built
    // once for all calls.
    static const std::set<std::string> kNumberNames{"ADDR", "BYTE",       "N",        "BYTES",
                                                    "W",    "FIRST-LAST", "KIND@ADDR"};
    // Only lines opening with two spaces and -- describe an option. Calling rfind at position 0
    // tests for that prefix.
    if (line.rfind("  --", 0) != 0) return "";
    // The name ends at the next space, so an option line with nothing after its name has no end
    // and gives no option.
    const std::size_t nameEnd = line.find(' ', 2);
    if (nameEnd == std::string::npos) return "";
    // The name keeps its leading --, as in "--base", matching the option field of the rows.
    const std::string name = line.substr(2, nameEnd - 2);
    // Any character other than lowercase letters and hyphens, such as an '=' or ',' stuck to the
    // name, means the line does not have the "--name VALUE" shape read here.
    if (name.find_first_not_of("-abcdefghijklmnopqrstuvwxyz") != std::string::npos) return "";
    // The value is the word after one space, up to the next space or the end of the line. For a
    // line like "  --base ADDR  place it", name is --base and value is ADDR. For "  --strict
    // refuse it" the second space comes at once, so value is empty and no option is returned.
    const std::size_t valueEnd = line.find(' ', nameEnd + 1);
    const std::string value = line.substr(
        nameEnd + 1, valueEnd == std::string::npos ? std::string::npos : valueEnd - nameEnd - 1);
    return kNumberNames.count(value) != 0 ? name : "";
}

// What takes a number, by the value's name in each verb's --help.
std::set<std::pair<std::string, std::string>> numericOptions() {
    // A set, so an option that shows up on several help lines still yields one pair.
    std::set<std::pair<std::string, std::string>> found;
    const TempDir dir;
    // Every verb the rows test. A verb left out here would make its rows fail the comparison in
    // EveryNumericOptionHasRows.
    for (const char* verb : {"convert", "merge", "split", "join", "compare", "info", "check"}) {
        // Only the run's standard output is parsed, one line at a time.
        std::istringstream help(sh(dir, std::string("pelrec ") + verb + " --help").out);
        for (std::string line; std::getline(help, line);)
            if (const std::string option = numericOptionOf(line); !option.empty())
                found.emplace(verb, option);
    }
    // merge's NAME@ADDR is a form of input, not an option line, so no help line yields it. It is
    // added here so that the rows testing it match.
    found.emplace("merge", "@ADDR");
    return found;
}

// The check works both ways: a numeric option in some --help with no row fails, and so does a row
// whose verb and option no help line shows, as after a rename. Several rows for one option count
// once.
TEST(Numbers, EveryNumericOptionHasRows) {
    std::set<std::pair<std::string, std::string>> inTable;
    for (const NumberCase& c : kCases) inTable.emplace(c.verb, c.option);
    EXPECT_EQ(inTable, numericOptions());
}

} // namespace
} // namespace pelrec::testing
