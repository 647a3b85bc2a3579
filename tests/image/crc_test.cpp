// SPDX-License-Identifier: MIT
#include "image/checksums.h"
#include "image/crc.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace pelrec {
namespace {

// The nine ASCII digits of "123456789" with no terminating zero, the input CRC catalogues give
// each model's check value over; sizeof kCheck is therefore 9.
const unsigned char kCheck[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

// Every entry gives the catalogue's check value, whole and fed in pieces.
TEST(CrcCatalogue, EveryEntryGivesItsCheckValue) {
    for (const NamedCrc& entry : crcCatalogue()) {
        EXPECT_EQ(crcOf(entry.model, kCheck, sizeof kCheck), entry.check) << entry.name;
        // Fed as 4, then 0, then 5 bytes: Crc must carry its state across updates, and an empty
        // update must leave that state unchanged.
        Crc pieces(entry.model);
        pieces.update(kCheck, 4);
        pieces.update(kCheck + 4, 0);
        pieces.update(kCheck + 4, 5);
        EXPECT_EQ(pieces.value(), entry.check) << entry.name;
    }
}

// Each name and alias must lead back to its own entry, and no spelling may occur twice in the
// catalogue; the lookups at the end show that crcByName ignores case.
TEST(CrcCatalogue, NamesAndAliasesAreOneEntryEachInAnyCase) {
    std::set<std::string> seen;
    for (const NamedCrc& entry : crcCatalogue()) {
        // Pointer equality: crcByName returns the address of the catalogue's own entry, so this
        // proves the name finds this entry and not an equal one.
        EXPECT_EQ(crcByName(entry.name), &entry);
        EXPECT_TRUE(seen.insert(std::string(entry.name)).second) << entry.name;
        for (std::string_view alias : entry.aliases) {
            // Empty alias slots are passed over, since crcByName("") must find nothing, as checked
            // below.
            if (alias.empty()) continue;
            EXPECT_EQ(crcByName(alias), &entry) << alias;
            EXPECT_TRUE(seen.insert(std::string(alias)).second) << alias;
        }
    }
    // ASSERT rather than EXPECT, so a missing entry stops the test before the next line
    // dereferences it.
    ASSERT_NE(crcByName("crc-16/ccitt-false"), nullptr);
    EXPECT_EQ(crcByName("crc-16/ccitt-false")->check, 0x29B1u);
    // "Crc-32C" in mixed case finds the entry named "CRC-32/ISCSI", so CRC-32C is one of its
    // aliases.
    EXPECT_EQ(crcByName("Crc-32C")->name, "CRC-32/ISCSI");
    EXPECT_EQ(crcByName("CRC-16/NONE"), nullptr);
    EXPECT_EQ(crcByName(""), nullptr);
}

// Every width the catalogue has is there, with the entries users ask for.
TEST(CrcCatalogue, HoldsTheEntriesOfEachWidth) {
    for (const char* name :
         {"CRC-8/SMBUS", "CRC-16/MODBUS", "CRC-16/XMODEM", "CRC-16/IBM-3740", "CRC-16/KERMIT",
          "CRC-32/ISO-HDLC", "CRC-32/BZIP2", "CRC-32/MPEG-2", "CRC-32C", "CRC-64/XZ"})
        EXPECT_NE(crcByName(name), nullptr) << name;
}

// One row of crcFromParameters: the text to read, the expected check value over kCheck (nullopt
// when it must be refused), and a piece the refusal message must contain.
struct ParameterCase {
    std::string name;
    std::string text;
    std::optional<std::uint64_t> check; // nothing: refused
    std::string why = "";
};

// Keys may come in any order and case, after "crc:" or "CRC:"; unnamed keys default to zero and
// no, so width=16,poly=0x1021 alone gives 0x31C3. A poly must be odd and fit the width: 0xFF fits
// 8 bits and is taken, 0x107 sets bit 8 and is refused, 0xFE is even and refused.
const ParameterCase kParameterCases[] = {
    {"CcittFalse", "crc:width=16,poly=0x1021,init=0xFFFF,refin=no,refout=no,xorout=0", 0x29B1},
    {"AnyOrderAndCase",
     "CRC:XOROUT=0xffffffff,refout=yes,refin=yes,init=0xFFFFFFFF,poly=0x04C11DB7,"
     "width=32",
     0xCBF43926},
    {"DefaultsAreZeroAndNo", "crc:width=16,poly=0x1021", 0x31C3},
    {"DecimalNumbers", "crc:width=8,poly=7", 0xF4},
    {"WidthsBetween", "crc:width=5,poly=0x15,init=0,refin=yes,refout=yes,xorout=0", 0x07},
    {"FullWidth", "crc:width=64,poly=0x42F0E1EBA9EA3693", 0x6C40DF5F0B497347},
    {"EvenPoly", "crc:width=8,poly=0xFE", std::nullopt, "poly must be odd"},
    {"ExactlyAtTheWidth", "crc:width=8,poly=0xFF", 0x7F},
    {"PastTheWidth", "crc:width=8,poly=0x107", std::nullopt, "fit in 8 bits"},
    {"NoWidth", "crc:poly=0x1021", std::nullopt, "width and poly"},
    {"WidthZero", "crc:width=0,poly=1", std::nullopt, "1 to 64"},
    {"Width65", "crc:width=65,poly=1", std::nullopt, "1 to 64"},
    {"UnknownKey", "crc:width=8,poly=7,final=0", std::nullopt, "no parameter final"},
    {"NotANumber", "crc:width=8,poly=0x", std::nullopt, "poly is a number"},
    {"NotYesOrNo", "crc:width=8,poly=7,refin=maybe", std::nullopt, "yes or no"},
    {"NoValue", "crc:width=8,poly", std::nullopt, "NAME=VALUE"},
    {"NoPrefix", "width=8,poly=7", std::nullopt, "crc:"},
};

class CrcParameters : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(CrcParameters, AreReadOrRefusedWithWhy) {
    const ParameterCase& c = GetParam();
    std::string why;
    const std::optional<CrcModel> model = crcFromParameters(c.text, &why);
    // Acceptance must match whether the row has a check value; why is printed so that an
    // unexpected refusal shows its reason.
    ASSERT_EQ(model.has_value(), c.check.has_value()) << why;
    if (model) {
        EXPECT_EQ(crcOf(*model, kCheck, sizeof kCheck), *c.check);
        // What parametersText writes reads back as the same model.
        const std::optional<CrcModel> again = crcFromParameters(parametersText(*model), &why);
        ASSERT_TRUE(again) << parametersText(*model);
        // The round trip is judged by the value the model gives, not by comparing the models field
        // by field.
        EXPECT_EQ(crcOf(*again, kCheck, sizeof kCheck), *c.check);
    } else {
        // A substring search, so each row's why need only be a telling part of the message.
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, CrcParameters, ::testing::ValuesIn(kParameterCases),
                         testing::rowName);

// One checksum kind: its name as a user types it, its value over kCheck, and its width in bytes; a
// width of 0 marks a kind that must be refused.
struct KindCase {
    std::string name;
    std::string kind;
    std::uint64_t check; // over "123456789"
    int bytes;
};

// The digits' codes 0x31 to 0x39 add up to 477, or 0x1DD: sum8 keeps 0xDD, sum16 and sum32 keep
// 0x01DD, and the negated sums are their two's complements, 0x100 - 0xDD = 0x23 and 0x10000 -
// 0x1DD = 0xFE23. The MODBUS parameters typed out give the same 0x4B37 as its catalogue name.
const KindCase kKindCases[] = {
    {"Sum8", "sum8", 0xDD, 1},
    {"Sum16", "SUM16", 0x01DD, 2},
    {"Sum32", "sum32", 0x01DD, 4},
    {"Sum8Negated", "sum8-neg", 0x23, 1},
    {"Sum16Negated", "sum16-neg", 0xFE23, 2},
    {"Sum32Negated", "sum32-neg", 0xFFFFFE23, 4},
    {"Adler32", "adler32", 0x091E01DE, 4},
    {"ZlibCrc32", "crc32", 0xCBF43926, 4},
    {"CatalogueName", "crc-16/modbus", 0x4B37, 2},
    {"CatalogueAlias", "CRC-16/CCITT-FALSE", 0x29B1, 2},
    {"Parameters", "crc:width=16,poly=0x8005,init=0xFFFF,refin=yes,refout=yes", 0x4B37, 2},
    {"TwelveBits", "CRC-12/UMTS-LIKE", 0, 0},
};

class ChecksumKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(ChecksumKinds, GiveTheirCheckValues) {
    const KindCase& c = GetParam();
    std::string why;
    const std::optional<ChecksumAlgorithm> a = checksumAlgorithm(c.kind, &why);
    if (c.bytes == 0) {
        EXPECT_FALSE(a);
        // The refusal repeats the kind exactly as it was typed.
        EXPECT_EQ(why, "no checksum is called " + c.kind);
        return;
    }
    ASSERT_TRUE(a) << why;
    EXPECT_EQ(checksumOf(*a, kCheck, sizeof kCheck), c.check);
    EXPECT_EQ(a->bytes(), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Rows, ChecksumKinds, ::testing::ValuesIn(kKindCases), testing::rowName);

// The STM32 CRC unit takes 32-bit words from memory, little-endian, and feeds
// each high byte first into CRC-32/MPEG-2.
TEST(ChecksumKinds, Stm32TakesLittleEndianWords) {
    // Dereferenced unchecked, with no place for a reason; only 8 of the nine digits are fed, two
    // whole words of unit 4.
    const ChecksumAlgorithm a = *checksumAlgorithm("stm32-crc", nullptr);
    EXPECT_EQ(a.unit(), 4);
    EXPECT_EQ(checksumOf(a, kCheck, 8), 0xFEFC54F9u);
    // Each 4-byte word of "12345678" with its bytes reversed: read little-endian, "1234" is a word
    // whose high byte is '4'.
    const unsigned char highFirst[] = {'4', '3', '2', '1', '8', '7', '6', '5'};
    EXPECT_EQ(checksumOf(a, kCheck, 8), crcOf(crcByName("CRC-32/MPEG-2")->model, highFirst, 8));
    // Fed in any pieces, the words are the same.
    Checksum pieces(a);
    // The split at 3 cuts the first word in two, so Checksum must hold back a partial word until
    // the rest arrives.
    pieces.update(kCheck, 3);
    pieces.update(kCheck + 3, 5);
    EXPECT_EQ(pieces.value(), 0xFEFC54F9u);
}

TEST(ChecksumKinds, ListingHasEveryKindWithItsCheckValue) {
    const std::vector<ChecksumListing> list = checksumListing();
    // Nine kinds outside the catalogue, plus one listing for each catalogue entry.
    EXPECT_EQ(list.size(), 9 + crcCatalogue().size());
    for (const ChecksumListing& l : list) {
        const std::optional<ChecksumAlgorithm> a = checksumAlgorithm(l.name, nullptr);
        ASSERT_TRUE(a) << l.name;
        // Only the size of checkOver is used, as a length into kCheck, so each listing's check
        // must be over a prefix of the nine digits.
        EXPECT_EQ(checksumOf(*a, kCheck, l.checkOver.size()), l.check) << l.name;
        // Each alias must be accepted too, though this does not check that it names the same
        // algorithm.
        for (const std::string& alias : l.aliases) EXPECT_TRUE(checksumAlgorithm(alias, nullptr));
    }
}

} // namespace
} // namespace pelrec
