// SPDX-License-Identifier: MIT
// Runs the pelrec command the way a script does: a shell line in a directory of
// its own, with "pelrec" standing for the command under test. Case and runCase
// are the one shape of the command's table tests: a line, what it is given, and
// all it must leave.
#ifndef PELREC_TESTS_CLI_COMMAND_H
#define PELREC_TESTS_CLI_COMMAND_H

#include "tempdir.h"
#include "wholefiles.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelrec::testing {

struct Ran {
    int status;
    std::string out;
    std::string err;
};

// The line runs in dir with input on its standard input; standard output and
// error are caught in files of their own, outside dir. $PELREC is the command's
// path, for programs that start it; "unprivileged CMD..." runs CMD as nobody.
inline Ran sh(const TempDir& dir, const std::string& line, const std::string& input = "") {
    const TempDir streams;
    writeFile(streams / "in", input);
    const std::string script =
        "PELREC='" PELREC_COMMAND "'\npelrec() { \"$PELREC\" \"$@\"; }\n"
        "unprivileged() { setpriv --reuid=65534 --regid=65534 --clear-groups \"$@\"; }\ncd '" +
        dir.path().string() + "' || exit 99\n" + line + "\n";
    writeFile(streams / "script", script);
    const std::string command = "/bin/sh '" + (streams / "script") + "' <'" + (streams / "in") +
                                "' >'" + (streams / "out") + "' 2>'" + (streams / "err") + "'";
    const int wait = std::system(command.c_str());
    return {WIFEXITED(wait) ? WEXITSTATUS(wait) : -1, readFile(streams / "out"),
            readFile(streams / "err")};
}

// What a line exits with where the system does not let it set up its case
// (as automake's tests say "skipped"); the command itself never exits so.
inline constexpr int kCannotHere = 77;

// One row of a table of command lines. Standard error is compared whole, and
// so is standard output unless outStart is given, which it must then begin with.
struct Case {
    const char* name;
    const char* line;       // a shell line run in the test's directory
    std::string input = ""; // its standard input
    int status = 0;
    std::string err = "";                     // all of standard error
    std::string out = "";                     // all of standard output, unless outStart is given
    std::optional<std::string> outStart = {}; // the start of standard output, the rest unchecked
    // Files written into the directory before the line runs.
    std::vector<std::pair<const char*, std::string>> files = {};
    // Files the line must leave, each equal to another file or holding a text.
    std::vector<std::pair<const char*, const char*>> sameAs = {};
    std::vector<std::pair<const char*, std::string>> holding = {};
    std::vector<const char*> kept = {};   // files that must keep the bytes they had before
    std::vector<const char*> absent = {}; // files it must not leave
    const char* check = "";               // a shell line that must then succeed
    // Needs root: to give files to another user, or to run as one.
    bool asRoot = false;
    // Runs under ulimit -v, which leaves AddressSanitizer no room for its shadow.
    bool limitsMemory = false;
    // Runs the command with an effective user other than its real one, where the
    // leak checker cannot stop the process to look and reports a fatal error.
    bool changesUser = false;
};

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// Marks the running test skipped (GTEST_SKIP returns from where it is written).
inline void skip(const char* why) {
    GTEST_SKIP() << why;
}

// Runs the case in dir and checks everything it names. Nothing where the case
// cannot run here: it is skipped, and the caller should return.
inline std::optional<Ran> runCase(const TempDir& dir, const Case& c) {
    if (c.asRoot && ::geteuid() != 0) {
        skip("needs root");
        return std::nullopt;
    }
    if (c.limitsMemory && kSanitized) {
        skip("ulimit -v leaves the sanitizer no room");
        return std::nullopt;
    }
    if (c.changesUser && kSanitized) {
        skip("the leak checker cannot run under another effective user");
        return std::nullopt;
    }
    for (const auto& [file, bytes] : c.files) writeFile(dir / file, bytes);
    std::vector<std::string> before;
    for (const char* file : c.kept) before.push_back(readFile(dir / file));
    const Ran run = sh(dir, c.line, c.input);
    if (run.status == kCannotHere) {
        skip("the system does not allow what the case needs");
        return std::nullopt;
    }

    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.err, c.err);
    if (c.outStart) {
        EXPECT_EQ(run.out.substr(0, c.outStart->size()), *c.outStart);
    } else {
        EXPECT_EQ(run.out, c.out);
    }
    for (const auto& [file, other] : c.sameAs)
        EXPECT_TRUE(readFile(dir / file) == readFile(dir / other)) << file << " is not " << other;
    for (const auto& [file, text] : c.holding) EXPECT_EQ(readFile(dir / file), text) << file;
    for (std::size_t i = 0; i < c.kept.size(); ++i)
        EXPECT_TRUE(readFile(dir / c.kept[i]) == before[i]) << c.kept[i] << " was changed";
    for (const char* file : c.absent)
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir / file))) << file;
    if (*c.check != '\0') {
        const Ran check = sh(dir, c.check);
        EXPECT_EQ(check.status, 0) << c.check << "\n" << check.out << check.err;
    }
    return run;
}

} // namespace pelrec::testing

#endif
