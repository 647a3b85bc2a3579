// SPDX-License-Identifier: MIT
// Runs the pelrec command the way a script does: a shell line in a directory of
// its own, with "pelrec" standing for the command under test.
#ifndef PELREC_TESTS_CLI_COMMAND_H
#define PELREC_TESTS_CLI_COMMAND_H

#include "tempdir.h"
#include "wholefiles.h"

#include <sys/wait.h>

#include <cstdlib>
#include <string>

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

} // namespace pelrec::testing

#endif
