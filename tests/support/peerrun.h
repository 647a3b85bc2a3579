// SPDX-License-Identifier: MIT
// Peers run from the image tests: a shell command's status and output.
#ifndef PELREC_TESTS_PEERRUN_H
#define PELREC_TESTS_PEERRUN_H

#include "image/image.h"
#include "testfiles.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace pelrec::testing {

struct PeerOutput {
    int status;
    std::string out;
};

// Runs a command that must succeed; its standard error, kept in a log, shows
// when it does not.
inline PeerOutput runPeer(const TempDir& dir, const std::string& command) {
    const std::string out = dir / "run.out", log = dir / "run.log";
    const int raw = std::system((command + " >'" + out + "' 2>'" + log + "'").c_str());
    const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    EXPECT_EQ(status, 0) << command << "\n" << readFile(log);
    return {status, readFile(out)};
}

inline std::string hexAddress(std::uint64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

inline std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

// srec_cat's own S3 text for what it reads from a file: both sides of a
// comparison go through its one writer, so equal texts are equal memories.
inline constexpr char kCanonical[] =
    " -o - -motorola -address-length=4 -disable=exec-start-address -disable=header";

// The memory an image holds, as srec_cat reads it from one binary file per range
// (left in dir as range0.bin, range1.bin ...).
inline std::string canonicalImage(const TempDir& dir, const Image& image) {
    std::string command = "srec_cat";
    int n = 0;
    for (const Range& r : image.ranges()) {
        const std::string file = dir / ("range" + std::to_string(n++) + ".bin");
        writeFile(file, std::string(reinterpret_cast<const char*>(r.data), r.size()));
        command += " " + quoted(file) + " -binary -offset " + hexAddress(r.first);
    }
    if (n == 0) command += " -generate 0 0 -constant 0"; // nothing at all
    return runPeer(dir, command + kCanonical).out;
}

// The start address srec_info reports, if any.
inline std::optional<std::uint32_t> startSeen(const TempDir& dir, const std::string& file,
                                              const char* format) {
    const std::string info = runPeer(dir, "srec_info " + quoted(file) + " " + format).out;
    const std::string label = "Execution Start Address: ";
    const auto at = info.find(label);
    if (at == std::string::npos) return std::nullopt;
    return static_cast<std::uint32_t>(std::stoul(info.substr(at + label.size(), 8), nullptr, 16));
}

} // namespace pelrec::testing

#endif
