// SPDX-License-Identifier: MIT
// The command writes what the library's four calls write for the same input and
// ROM size, over the library's own test files and the fuzz seed corpus, where
// the calls succeed and the input carries no start address (which the command
// keeps and the calls drop). The command's world is wider: where the calls
// refuse an address, it may convert (text outputs keep every address; only
// data must lie in a ROM), and where they drop data past the ROM it refuses it
// (status 5). A text input in which no record is
// read it refuses (status 3), where the calls' output holds no data.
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

// Whether what the calls wrote holds no data: a blank ROM, Intel HEX of
// segment 0 and end records only, S-records of none. The command refuses a
// text input in which its reader finds no record, where the calls write that.
bool holdsNoData(const std::string& output, const std::string& format) {
    if (format == "bin") return output.find_first_not_of('\xFF') == std::string::npos;
    if (format == "mot") return output.empty();
    for (std::size_t at = 0; at < output.size();) {
        const std::size_t end = output.find("\r\n", at);
        const std::string line = output.substr(at, end - at);
        if (line != ":020000020000FC" && line != ":00000001FF") return false;
        at = end == std::string::npos ? output.size() : end + 2;
    }
    return true;
}

// What the command reads in the input that a text output keeps and the
// library's does not: a start address, and bytes set twice (written once).
struct Kept {
    bool start;
    bool overlaps;
};
Kept keptOf(const TempDir& dir, const Sample& sample) {
    const Ran info = sh(dir, std::string("pelrec info --json --from ") + sample.format + " '" +
                                 sample.path + "'");
    return {info.out.find("\"start\":null") == std::string::npos,
            info.out.find("\"overlaps\":0") == std::string::npos};
}

TEST(SameBytes, AsTheLibraryCallsOverEverySample) {
    const TempDir dir;
    int compared = 0;
    for (const Sample& sample : samples()) {
        const Kept kept = keptOf(dir, sample);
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
                // A ROM size means something only where a binary is read or written.
                const Ran run = sh(dir, std::string("pelrec convert --from ") + sample.format +
                                            " --to " + to + (binary ? " --rom " : "") +
                                            (binary ? rom : "") + " '" + sample.path + "' -o got");
                if (run.status != 0) {
                    EXPECT_FALSE(std::filesystem::exists(got));
                }
                const bool noRecord =
                    run.err.find(": holds no record, read as ") != std::string::npos;
                // No data byte read: refused, where the calls wrote none or read a
                // line the command's reader calls damage.
                if (result == 0 && run.err.find(": holds no data") != std::string::npos) {
                    EXPECT_EQ(run.status, 3) << run.err;
                    EXPECT_TRUE(holdsNoData(readFile(expected), to) ||
                                run.err.find(": warning: ") != std::string::npos)
                        << run.err;
                    continue;
                }
                if (result == 0 && noRecord) {
                    EXPECT_EQ(run.status, 3) << run.err;
                    EXPECT_TRUE(holdsNoData(readFile(expected), to)) << "the calls wrote data";
                    continue;
                }
                if (result == 0 && run.status == 5) {
                    // The calls dropped data past the ROM that the command names.
                    EXPECT_NE(run.err.find(" lies past the "), std::string::npos) << run.err;
                    continue;
                }
                if (result != 0) {
                    // Refused by the calls. A binary too large for the ROM the command
                    // refuses too; an address the calls refuse it may take, as text
                    // outputs keep every address and only data bytes must lie in a
                    // ROM (the calls also refuse a record without data past it).
                    if (result != 5) {
                        EXPECT_EQ(run.status, result) << run.err;
                    }
                    continue;
                }
                EXPECT_EQ(run.status, 0) << run.err;
                // The command keeps these where the library's text does not.
                if ((kept.start || kept.overlaps) && std::string(to) != "bin") continue;
                EXPECT_TRUE(readFile(got) == readFile(expected)) << "bytes differ";
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 0);
}

} // namespace
} // namespace pelrec::testing
