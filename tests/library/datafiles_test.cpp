// SPDX-License-Identifier: MIT
// Whole outputs against the expected files in tests/data: the forty-byte image
// and the records it becomes, through each conversion that writes text.
#include "pelrec.h"
#include "rows.h"
#include "testfiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace pelrec {
namespace {

struct DataCase {
    const char* name;
    std::function<int(const char*, const char*)> call;
    const char* input;
    const char* expected;
};

using testing::operator<<;

const DataCase kDataCases[] = {
    {"b2h", [](const char* i, const char* o) { return b2h(i, o, "256k"); }, "pattern40.bin",
     "pattern40.hex"},
    {"h2m", h2m, "pattern40.hex", "pattern40.mot"},
    {"m2h", m2h, "pattern40.mot", "pattern40.hex"},
};

class DataFiles : public ::testing::TestWithParam<DataCase> {};

TEST_P(DataFiles, ConvertToTheExpectedFile) {
    const DataCase& c = GetParam();
    const auto outcome = testing::runOn(testing::dataFile(c.input), c.call);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.output, testing::dataFile(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Pattern40, DataFiles, ::testing::ValuesIn(kDataCases), testing::rowName);

} // namespace
} // namespace pelrec
