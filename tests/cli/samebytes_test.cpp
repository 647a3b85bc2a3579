// SPDX-License-Identifier: MIT
// The command writes what the library's four calls write for the same input and
// ROM size, over the library's own test files and the fuzz seed corpus; where
// the calls fail, the command fails with the same status and writes nothing.
#include "command.h"
#include "pelrec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pelrec::testing {
namespace {

struct Sample {
    std::string path;
    const char* format; // as --from names it
};

std::vector<Sample> samples() {
    std::vector<Sample> all;
    for (const char* format : {"bin", "hex", "mot"})
        all.push_back({std::string(PELREC_TEST_DATA) + "/pattern40." + format, format});
    // Each target's seeds are inputs of the format it reads.
    const std::pair<const char*, const char*> kCorpora[] = {
        {"b2h", "bin"}, {"h2b", "hex"}, {"h2m", "hex"}, {"m2h", "mot"}};
    for (const auto& [target, format] : kCorpora)
        for (const auto& entry :
             std::filesystem::directory_iterator(std::string(PELREC_FUZZ_CORPUS) + "/" + target))
            all.push_back({entry.path().string(), format});
    return all;
}

// What the library writes, by its calls alone (two of them, through a temporary
// file, between binary and S-records).
int libraryConvert(const std::string& from, const std::string& to, const char* in, const char* out,
                   const char* rom, const std::string& temp) {
    ::testing::internal::CaptureStdout(); // the calls' own message lines
    int result = 0;
    if (from == "bin" && to == "hex") result = b2h(in, out, rom);
    if (from == "hex" && to == "bin") result = h2b(in, out, rom);
    if (from == "mot" && to == "hex") result = m2h(in, out);
    if (from == "hex" && to == "mot") result = h2m(in, out);
    if (from == "bin" && to == "mot") {
        result = b2h(in, temp.c_str(), rom);
        if (result == 0) result = h2m(temp.c_str(), out);
    }
    if (from == "mot" && to == "bin") {
        result = m2h(in, temp.c_str());
        if (result == 0) result = h2b(temp.c_str(), out, rom);
    }
    ::testing::internal::GetCapturedStdout();
    return result;
}

TEST(SameBytes, AsTheLibraryCallsOverEverySample) {
    const TempDir dir;
    int compared = 0;
    for (const Sample& sample : samples()) {
        for (const char* to : {"bin", "hex", "mot"}) {
            if (std::string(to) == sample.format) continue;
            const bool binary = std::string(to) == "bin" || std::string(sample.format) == "bin";
            for (const char* rom : {"16k", "64k", "1024k"}) {
                if (!binary && std::string(rom) != "16k") continue;
                SCOPED_TRACE(sample.path + " to " + to + " in " + rom);
                const std::string expected = dir / "expected", got = dir / "got";
                std::filesystem::remove(got);
                const int result = libraryConvert(sample.format, to, sample.path.c_str(),
                                                  expected.c_str(), rom, dir / "temp");
                const Ran run =
                    sh(dir, std::string("pelrec convert --from ") + sample.format + " --to " + to +
                                " --rom " + rom + " '" + sample.path + "' -o got");
                EXPECT_EQ(run.status, result) << run.err;
                if (result == 0)
                    EXPECT_TRUE(slurp(got) == slurp(expected)) << "bytes differ";
                else
                    EXPECT_FALSE(std::filesystem::exists(got));
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 0);
}

} // namespace
} // namespace pelrec::testing
