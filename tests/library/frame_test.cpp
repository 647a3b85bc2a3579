// What every conversion does around its records: opening, refusing, reporting.
#include "exports.h"
#include "testfiles.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>

namespace pelrec {
namespace {

using testing::exists;
using testing::kExports;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

class EveryExport : public ::testing::TestWithParam<testing::Export> {
  protected:
    int run(const std::string& in, const std::string& out) {
        ::testing::internal::CaptureStdout();
        const int result = GetParam().call(in.c_str(), out.c_str());
        console_ = ::testing::internal::GetCapturedStdout();
        return result;
    }
    void expectFileErrorWithoutMessage(const std::string& in, const std::string& out) {
        EXPECT_EQ(run(in, out), 1);
        EXPECT_EQ(console_, "");
    }

    TempDir dir_;
    std::string console_;
};

TEST_P(EveryExport, ConvertsAValidInputWithoutAWord) {
    writeFile(dir_ / "in", GetParam().validInput);
    EXPECT_EQ(run(dir_ / "in", dir_ / "out"), 0);
    EXPECT_EQ(console_, "");
    EXPECT_TRUE(exists(dir_ / "out"));
}

TEST_P(EveryExport, EmptyNamesAreFileErrors) {
    writeFile(dir_ / "in", GetParam().validInput);
    expectFileErrorWithoutMessage("", dir_ / "out");
    expectFileErrorWithoutMessage(dir_ / "in", "");
    EXPECT_EQ(GetParam().call(nullptr, nullptr), 1);
}

TEST_P(EveryExport, ExistingOutputIsReplaced) {
    writeFile(dir_ / "in", GetParam().validInput);
    writeFile(dir_ / "out", std::string(5000000, 'x'));
    ASSERT_EQ(run(dir_ / "in", dir_ / "out"), 0);
    EXPECT_LT(readFile(dir_ / "out").size(), 5000000u);
}

INSTANTIATE_TEST_SUITE_P(Conversions, EveryExport, ::testing::ValuesIn(kExports),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace pelrec

namespace pelrec {
namespace {

// Damaged files: records cut short, stray bytes, garbled digits, long lines. Each
// conversion must end with one of its result codes (the sanitizer build watches
// the memory on the way).
std::string damaged(std::mt19937& random) {
    static const std::string kPieces[] = {
        ":020000021000EC\n",
        ":10000000000102030405060708090A0B0C0D0E0F\n",
        ":FF000000",
        "S2",
        "S107000001020304EE\r\n",
        "S3FF8000",
        "S9\n",
        ":00000001FF\n",
        "\r",
        "\n",
        "\x1A",
        ":OO",
        "SO",
        "\xFF\xFE",
        std::string(300, '7'),
        std::string("\0\0", 2),
        ":",
        "S",
    };
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kPieces) - 1), count(0, 40);
    std::string bytes;
    for (std::size_t n = count(random); n > 0; --n) bytes += kPieces[pick(random)];
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t n = count(random) / 4; n > 0 && !bytes.empty(); --n)
        bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random)] =
            static_cast<char>(byte(random));
    return bytes;
}

TEST(DamagedFiles, EndInAResultCodeForEveryConversion) {
    std::mt19937 random(20261215);
    for (int i = 0; i < 300; ++i) {
        const std::string input = damaged(random);
        for (const auto& e : kExports) {
            const int result = testing::runOn(input, e.call).result;
            EXPECT_TRUE(result == 0 || result == 5) << e.name << " gave " << result;
        }
    }
}

} // namespace
} // namespace pelrec
