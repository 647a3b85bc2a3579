// SPDX-License-Identifier: MIT
#include "results.h"
#include "romsize.h"

#include <gtest/gtest.h>

namespace pelrec {
namespace {

TEST(RomSize, MapsEachTextExactlyAndEverythingElseToOneMebibyte) {
    const struct {
        const char* text;
        std::uint32_t bytes;
    } cases[] = {
        {"16k", 16384},     {"32k", 32768},    {"64k", 65536},     {"128k", 131072},
        {"256k", 262144},   {"512k", 524288},  {"1024k", 1048576}, {"2M", 1048576},
        {"", 1048576},      {"256K", 1048576}, {" 256k", 1048576}, {"256k ", 1048576},
        {nullptr, 1048576},
    };
    for (const auto& c : cases) EXPECT_EQ(romsize(c.text), c.bytes) << (c.text ? c.text : "(null)");
}

TEST(Messages, AreTheTwoLinesWithTheirLineEnd) {
    EXPECT_STREQ(messageFor(kSizeError), "File size error.\n");
    EXPECT_STREQ(messageFor(kAddressError), "Address error!\n");
    EXPECT_EQ(messageFor(kOk), nullptr);
    EXPECT_EQ(messageFor(kFileError), nullptr);
}

} // namespace
} // namespace pelrec
