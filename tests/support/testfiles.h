// SPDX-License-Identifier: MIT
// Small helpers for tests that run conversions on real files.
#ifndef PELREC_TESTS_TESTFILES_H
#define PELREC_TESTS_TESTFILES_H

#include "tempdir.h"
#include "wholefiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pelrec::testing {

inline bool exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// Bytes 0, 1, 2, ... wrapping at 256, with the segment number mixed in so that
// equal offsets in different 64 KiB segments differ.
inline std::string patternBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + (i >> 16)) & 0xFF);
    return bytes;
}

// Digit-pair text for the readers' fast paths: a run of plain pairs (one octet
// and a tail), then that run with each position in turn replaced by every
// character.
inline std::vector<std::string> pairRunsWithEveryCharacterAnywhere() {
    const std::string plain = "0123456789ABCDEF09AF00FF";
    std::vector<std::string> runs = {plain, plain.substr(0, 14), ""};
    for (std::size_t at = 0; at < plain.size(); ++at) {
        for (int c = 0; c < 256; ++c) {
            runs.push_back(plain);
            runs.back()[at] = static_cast<char>(c);
        }
    }
    return runs;
}

// What one conversion did: its result, the output file (if any) and the lines it
// wrote to standard output.
struct Outcome {
    int result;
    bool outputExists;
    std::string output;
    std::string console;
};

using RomConversion = int (*)(const char*, const char*, const char*);
using PlainConversion = int (*)(const char*, const char*);

// Runs a conversion on the given input bytes in a fresh directory.
template <class Call> Outcome runOn(const std::string& input, Call call) {
    TempDir dir;
    const std::string in = dir / "input", out = dir / "output";
    writeFile(in, input);
    ::testing::internal::CaptureStdout();
    const int result = call(in.c_str(), out.c_str());
    Outcome outcome{result, exists(out), {}, ::testing::internal::GetCapturedStdout()};
    if (outcome.outputExists) outcome.output = readFile(out);
    return outcome;
}

inline Outcome convert(RomConversion fn, const std::string& input, const char* rom) {
    return runOn(input, [&](const char* in, const char* out) { return fn(in, out, rom); });
}

inline Outcome convert(PlainConversion fn, const std::string& input) {
    return runOn(input, fn);
}

} // namespace pelrec::testing

#endif
