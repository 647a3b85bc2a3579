// SPDX-License-Identifier: MIT
// Where the command's outputs go and what they keep: standard streams closed,
// full or left early, outputs named as standard streams, FIFOs, links, hard
// links, owners, modes and ACLs, the temporary folder, and outputs that would
// overwrite the command's own inputs or each other. Each line's exit status,
// all of standard error, and the files it leaves, never a temporary file
// among them.
#include "command.h"
#include "fixtures.h"
#include "rows.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pelrec::testing {
namespace {

using pelrec::testing::operator<<;

// Temporary files of the command, anywhere below the directory.
std::vector<std::string> leftOver(const TempDir& dir) {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
        if (entry.path().filename().string().rfind(".pelrec", 0) == 0)
            left.push_back(entry.path().string());
    return left;
}

class Outputs : public ::testing::TestWithParam<Case> {};

TEST_P(Outputs, LeaveTheirFilesAndSayWhy) {
    const Case& c = GetParam();
    const TempDir dir;
    writeFixtures(dir);
    std::filesystem::permissions(dir.path(), std::filesystem::perms::all); // let nobody in
    if (!runCase(dir, c)) return;
    EXPECT_EQ(leftOver(dir), std::vector<std::string>());
}

const Case kCases[] = {
    // Closed standard streams are not taken by files.
    {.name = "ClosedStandardOutput",
     .line = "pelrec convert --from hex --to mot - <pattern40.hex >&-",
     .status = 1,
     .err = "pelrec: standard output: is closed\n"},
    {.name = "ClosedStandardOutputBesideAFile",
     .line = "pelrec convert pattern40.hex -o out.mot >&-",
     .sameAs = {{"out.mot", "pattern40.mot"}}},
    {.name = "ClosedStandardInput",
     .line = "pelrec convert --from hex --to mot - -o out.mot <&-; test ! -e out.mot",
     .err = "pelrec: standard input: Bad file descriptor\n"},
    {.name = "InfoToClosedOutput",
     .line = "pelrec info pattern40.hex >&-",
     .status = 1,
     .err = "pelrec: standard output: is closed\n"},
    {.name = "CompareToClosedOutput",
     .line = "pelrec compare pattern40.hex two-ranges.hex >&-",
     .status = 1,
     .err = "pelrec: standard output: is closed\n"},
    // Every write to standard output is checked.
    {.name = "InfoToFullDevice",
     .line = "pelrec info pattern40.hex >/dev/full",
     .status = 1,
     .err = "pelrec: standard output: No space left on device\n"},
    // A report that cannot be written is a failed write (1), whatever it tells.
    {.name = "CompareToFullDevice",
     .line = "pelrec compare pattern40.hex two-ranges.hex >/dev/full",
     .status = 1,
     .err = "pelrec: standard output: No space left on device\n"},
    {.name = "HelpToFullDevice",
     .line = "pelrec --help >/dev/full",
     .status = 1,
     .err = "pelrec: standard output: No space left on device\n"},
    {.name = "VersionToFullDevice",
     .line = "pelrec --version >/dev/full",
     .status = 1,
     .err = "pelrec: standard output: No space left on device\n"},
    {.name = "DataToFullDevice",
     .line = "pelrec convert pattern40.hex --to mot -o - >/dev/full",
     .status = 1,
     .err = "pelrec: standard output: No space left on device\n"},
    // A reader that leaves ends the command quietly, by SIGPIPE (128 + 13).
    {.name = "InfoIntoAPipeClosedEarly",
     .line = "{ pelrec info $(yes pattern40.hex | head -n 2000) 2>err; echo $? >status; } | "
             "head -n 2 >/dev/null",
     .holding = {{"status", "141\n"}, {"err", ""}}},
    // An output that is a standard stream or descriptor is written in place,
    // after what else was written there.
    {.name = "OutputNamedStandardOutput",
     .line = "{ echo before; pelrec convert pattern40.hex --to mot -o /dev/stdout; echo after; } "
             ">out.txt && { echo before; cat pattern40.mot; echo after; } >expected.txt",
     .sameAs = {{"out.txt", "expected.txt"}}},
    {.name = "OutputNamedStandardError",
     .line = "{ echo before >&2; pelrec convert pattern40.hex --to mot -o /dev/stderr; } "
             "2>out.txt && { echo before; cat pattern40.mot; } >expected.txt",
     .sameAs = {{"out.txt", "expected.txt"}}},
    {.name = "OutputNamedByDescriptor",
     .line = "echo before >out.txt && pelrec convert pattern40.hex --to mot -o /dev/fd/3 "
             "3>>out.txt && { echo before; cat pattern40.mot; } >expected.txt",
     .sameAs = {{"out.txt", "expected.txt"}}},
    {.name = "OutputIsTheFileOfStandardOutput",
     .line = "echo before >out.txt && pelrec convert pattern40.hex --to mot -o out.txt >>out.txt "
             "&& { echo before; cat pattern40.mot; } >expected.txt",
     .sameAs = {{"out.txt", "expected.txt"}}},
    // A FIFO without a reader is refused, as the library refuses it.
    {.name = "FifoWithoutReader",
     .line = "mkfifo out.mot && pelrec convert pattern40.hex -o out.mot",
     .status = 1,
     .err = "pelrec: out.mot: is a FIFO without a reader\n"},
    // The temporary file's short name leaves room beside a long one.
    {.name = "LongOutputName",
     .line = "n=$(printf '%0250d' 0 | tr 0 a).mot && pelrec convert pattern40.hex -o $n && "
             "cmp -s $n pattern40.mot"},
    // The temporary folder is named when it fails, and streams need none.
    {.name = "MissingTemporaryFolder",
     .line = "TMPDIR=/nonexistent pelrec convert pattern40.hex --to mot -o -",
     .status = 1,
     .err = "pelrec: standard output: cannot make a temporary file in /nonexistent (TMPDIR): No "
            "such file or directory\n"},
    {.name = "UnwritableTemporaryFolder",
     .line = "mkdir -m 555 ro && TMPDIR=ro unprivileged \"$PELREC\" convert pattern40.hex --to "
             "mot -o -",
     .status = 1,
     .err = "pelrec: standard output: cannot make a temporary file in ro (TMPDIR): Permission "
            "denied\n",
     .asRoot = true},
    {.name = "StreamsReadWithoutTemporaryFolder",
     .line = "TMPDIR=/nonexistent pelrec check - <pattern40.mot && "
             "TMPDIR=/nonexistent pelrec info --from hex - <pattern40.hex >info && "
             "TMPDIR=/nonexistent pelrec convert --from hex --to mot - -o out.mot <pattern40.hex",
     .sameAs = {{"out.mot", "pattern40.mot"}}},
    {.name = "BinaryStreamPastTheBound",
     .line = "head -c 70000000 /dev/zero | pelrec convert --from bin --to hex - -o out.hex; "
             "test ! -e out.hex",
     .err = "pelrec: standard input: is a stream of more than 67108864 bytes, more than is "
            "held in memory; name a file instead\n"},
    // Links and hard links.
    {.name = "DanglingLinkGetsItsTarget",
     .line = "ln -s made.mot out.mot && pelrec convert pattern40.hex -o out.mot && test -L out.mot",
     .sameAs = {{"made.mot", "pattern40.mot"}}},
    {.name = "HardLinkedOutput",
     .line = "cp pattern40.hex out.mot && ln out.mot also.mot && pelrec convert pattern40.hex -o "
             "out.mot",
     .status = 1,
     .err = "pelrec: out.mot: has other hard links, which a new file in its place would part "
            "from it; name another output\n",
     .sameAs = {{"out.mot", "pattern40.hex"}, {"also.mot", "pattern40.hex"}}},
    {.name = "OwnLinkInAStickyFolder",
     .line = "mkdir -m 1777 shared && ln -s ../made.mot shared/mine.mot && "
             "pelrec convert pattern40.hex -o shared/mine.mot",
     .sameAs = {{"made.mot", "pattern40.mot"}}},
    {.name = "ForeignLinkInAStickyFolder",
     .line = "mkdir -m 1777 shared && echo keep >kept && ln -s ../kept shared/al.mot && "
             "chown -h 65534 shared/al.mot && pelrec convert pattern40.hex -o shared/al.mot",
     .status = 1,
     .err = "pelrec: shared/al.mot: is a link of another user in a sticky folder; not followed\n",
     .holding = {{"kept", "keep\n"}},
     .asRoot = true},
    {.name = "ForeignLinkOnTheWay",
     .line = "mkdir -m 1777 shared && mkdir deep && ln -s ../deep shared/dir && "
             "chown -h 65534 shared/dir && pelrec convert pattern40.hex -o shared/dir/out.mot; "
             "test ! -e deep/out.mot",
     .err = "pelrec: shared/dir/out.mot: leads through shared/dir, a link of another user in a "
            "sticky folder; not followed\n",
     .asRoot = true},
    {.name = "FolderOwnersLinkInAStickyFolder",
     .line = "mkdir -m 1777 shared && chown 65534 shared && ln -s ../made.mot shared/its.mot && "
             "chown -h 65534 shared/its.mot && pelrec convert pattern40.hex -o shared/its.mot",
     .sameAs = {{"made.mot", "pattern40.mot"}},
     .asRoot = true},
    {.name = "FileMountedOverTheOutput",
     .line = "echo keep >kept && echo over >over && { unshare -m true 2>/dev/null || exit 77; } && "
             "unshare -m sh -c 'mount --bind over kept && \"$0\" convert pattern40.hex --to mot -o "
             "kept' \"$PELREC\"",
     .status = 1,
     .err = "pelrec: kept: has a file mounted over it, and cannot be replaced\n",
     .holding = {{"kept", "keep\n"}, {"over", "over\n"}},
     .asRoot = true},
    // Owner, group, mode and ACL of the old file, where the caller may give them.
    {.name = "OwnerGroupAndModeKept",
     .line = "cp pattern40.hex out.mot && chown 65534:65534 out.mot && chmod 4750 out.mot && "
             "pelrec convert pattern40.hex -o out.mot && stat -c '%u:%g %a' out.mot >status",
     .sameAs = {{"out.mot", "pattern40.mot"}},
     .holding = {{"status", "65534:65534 4750\n"}},
     .asRoot = true},
    {.name = "NoSetuidForAnotherOwner",
     .line = "cp pattern40.hex out.mot && chmod 6777 out.mot && "
             "unprivileged \"$PELREC\" convert pattern40.hex -o out.mot && "
             "stat -c '%u:%g %a' out.mot >status",
     .sameAs = {{"out.mot", "pattern40.mot"}},
     .holding = {{"status", "65534:65534 777\n"}},
     .asRoot = true},
    {.name = "AccessAclKept",
     .line = "cp pattern40.hex out.mot && chmod 640 out.mot && setfacl -m u:daemon:rw- out.mot && "
             "pelrec convert pattern40.hex -o out.mot && getfacl -cE out.mot >acl",
     .sameAs = {{"out.mot", "pattern40.mot"}},
     .holding = {{"acl", "user::rw-\nuser:daemon:rw-\ngroup::r--\nmask::rw-\nother::---\n\n"}}},
    // A new file gets the folder's default ACL as any program's would, masked
    // by mode 0666; a replacement gets the old file's and no more.
    {.name = "DefaultAclOfANewFile",
     .line = "mkdir d && setfacl -d -m u::rwx,u:daemon:rw-,g::r-x,o::--- d && "
             "pelrec convert pattern40.hex -o d/out.mot && getfacl -cE d/out.mot >acl",
     .sameAs = {{"d/out.mot", "pattern40.mot"}},
     .holding = {{"acl", "user::rw-\nuser:daemon:rw-\ngroup::r-x\nmask::rw-\nother::---\n\n"}}},
    {.name = "DefaultAclNotGivenToAReplacement",
     .line = "mkdir d && cp pattern40.hex d/out.mot && chmod 640 d/out.mot && "
             "setfacl -d -m u:daemon:rw- d && pelrec convert pattern40.hex -o d/out.mot && "
             "getfacl -cE d/out.mot >acl",
     .sameAs = {{"d/out.mot", "pattern40.mot"}},
     .holding = {{"acl", "user::rw-\ngroup::r--\nother::---\n\n"}}},
    // A file the caller could not open for writing is left as it is, as opening
    // it would have been: by its mode, its ACL and the effective user's rights,
    // root's included.
    {.name = "OwnWriteProtectedFile",
     .line = "mkdir own && cp pattern40.hex own/ro.mot && chmod 444 own/ro.mot && "
             "chown -R 65534:65534 own && unprivileged \"$PELREC\" convert pattern40.hex -o "
             "own/ro.mot",
     .status = 1,
     .err = "pelrec: own/ro.mot: is write-protected\n",
     .sameAs = {{"own/ro.mot", "pattern40.hex"}},
     .asRoot = true},
    {.name = "RootsFileInTheUsersFolder",
     .line = "mkdir own && chown 65534:65534 own && cp pattern40.hex own/ro.mot && "
             "chmod 444 own/ro.mot && unprivileged \"$PELREC\" convert pattern40.hex -o "
             "own/ro.mot; echo $? >status && stat -c '%u %a' own/ro.mot >>status",
     .err = "pelrec: own/ro.mot: is write-protected\n",
     .sameAs = {{"own/ro.mot", "pattern40.hex"}},
     .holding = {{"status", "1\n0 444\n"}},
     .asRoot = true},
    {.name = "AclDeniesWriting",
     .line = "cp pattern40.hex out.mot && chmod 666 out.mot && setfacl -m u:65534:r-- out.mot && "
             "unprivileged \"$PELREC\" convert pattern40.hex -o out.mot",
     .status = 1,
     .err = "pelrec: out.mot: is write-protected\n",
     .sameAs = {{"out.mot", "pattern40.hex"}},
     .asRoot = true},
    {.name = "EffectiveUserDecides",
     .line = "cp pattern40.hex out.mot && chmod 644 out.mot && setpriv --euid=65534 --egid=65534 "
             "--clear-groups \"$PELREC\" convert pattern40.hex -o out.mot",
     .status = 1,
     .err = "pelrec: out.mot: is write-protected\n",
     .sameAs = {{"out.mot", "pattern40.hex"}},
     .asRoot = true,
     .changesUser = true},
    {.name = "RootReplacesAWriteProtectedFile",
     .line = "cp pattern40.hex out.mot && chmod 444 out.mot && "
             "pelrec convert pattern40.hex -o out.mot && stat -c '%u %a' out.mot >status",
     .sameAs = {{"out.mot", "pattern40.mot"}},
     .holding = {{"status", "0 444\n"}},
     .asRoot = true},
    // One command loses none of its own data: outputs that are its inputs, or
    // one another, by any name, are refused before anything is written.
    {.name = "TwoInputsOneDefaultOutput",
     .line = "cp pattern40.mot a.mot && cp pattern40.hex a.hex && cp pattern40.mot b.mot && "
             "pelrec convert --to bin b.mot a.hex a.mot",
     .status = 64,
     .err = "pelrec: a.bin: is the output of both a.hex and a.mot; nothing written\n",
     .absent = {"a.bin", "b.bin"}},
    {.name = "OutputIsALaterInput",
     .line = "cp pattern40.hex fw.hex && cp expected-16k.bin fw.bin && pelrec convert --to bin "
             "fw.hex fw.bin",
     .status = 64,
     .err = "pelrec: fw.bin: is the output of fw.hex and the input fw.bin; nothing written\n"
            "pelrec: fw.bin: is the output of fw.bin and that input itself; nothing written\n",
     .sameAs = {{"fw.bin", "expected-16k.bin"}}},
    {.name = "OutputLinksToItsInput",
     .line = "cp pattern40.hex fw.hex && ln -s fw.hex out.mot && pelrec convert fw.hex -o out.mot",
     .status = 64,
     .err = "pelrec: out.mot: is the output of fw.hex and that input itself; nothing written\n",
     .sameAs = {{"fw.hex", "pattern40.hex"}}},
    {.name = "OutputIsAnotherNameOfAnInput",
     .line = "mkdir d && cp pattern40.hex d/fw.hex && cp expected-16k.bin d/fw.bin && "
             "ln -s d e && pelrec convert --to bin d/fw.hex e/fw.bin",
     .status = 64,
     .err = "pelrec: d/fw.bin: is the output of d/fw.hex and the input e/fw.bin; nothing "
            "written\n"
            "pelrec: e/fw.bin: is the output of e/fw.bin and that input itself; nothing "
            "written\n",
     .sameAs = {{"d/fw.bin", "expected-16k.bin"}}},
    {.name = "NewOutputsByTwoNames",
     .line = "mkdir d && cp pattern40.hex d/a.hex && cp pattern40.mot d/a.mot && ln -s d e && "
             "pelrec convert --to bin d/a.hex e/a.mot",
     .status = 64,
     .err = "pelrec: e/a.bin: is the output of both d/a.hex and e/a.mot; nothing written\n",
     .absent = {"d/a.bin"}},
    {.name = "StandardOutputIsTheInput",
     .line = "cp pattern40.hex in.hex && pelrec convert --from hex --to mot - <in.hex >>in.hex",
     .status = 64,
     .err = "pelrec: standard output: is the output of standard input and that input itself; "
            "nothing written\n",
     .sameAs = {{"in.hex", "pattern40.hex"}}},
    {.name = "StandardOutputsFileIsAnInput",
     .line = "cp pattern40.hex in.hex && pelrec convert --to mot in.hex -o /dev/stdout >>in.hex",
     .status = 64,
     .err = "pelrec: /dev/stdout: is the output of in.hex and that input itself; nothing "
            "written\n",
     .sameAs = {{"in.hex", "pattern40.hex"}}},
    {.name = "InputNamedTwice",
     .line = "cp pattern40.hex fw.hex && pelrec convert --to mot fw.hex ./fw.hex",
     .status = 64,
     .err = "pelrec: ./fw.mot: is the output of both fw.hex and ./fw.hex; nothing written\n",
     .absent = {"fw.mot"}},
    // split's outputs are named by their lanes, and standard output by any of
    // its names is one output.
    {.name = "OneOutputForTwoLanes",
     .line = "pelrec split pattern40.hex a.bin a.bin",
     .status = 64,
     .err = "pelrec: a.bin: is the output of both lane 0 and lane 1 of pattern40.hex; nothing "
            "written\n",
     .absent = {"a.bin"}},
    {.name = "TwoLanesToStandardOutput",
     .line = "{ pelrec split --to bin pattern40.hex - /dev/stdout 2>err; echo $? >status; } | "
             "cat >out",
     .holding = {{"status", "64\n"},
                 {"out", ""},
                 {"err", "pelrec: /dev/stdout: is the output of both lane 0 and lane 1 of "
                         "pattern40.hex; nothing written\n"}}},
    {.name = "TwoLanesToStandardOutputAsDashes",
     .line = "{ pelrec split --to bin pattern40.hex - - 2>err; echo $? >status; } | cat >out",
     .holding = {{"status", "64\n"},
                 {"out", ""},
                 {"err", "pelrec: standard output: is the output of both lane 0 and lane 1 of "
                         "pattern40.hex; nothing written\n"}}},
    // Streams and devices clash with nothing (and an empty one holds no data).
    {.name = "DeviceOutputAndDeviceInput",
     .line = "pelrec convert --from bin --to hex /dev/null -o /dev/null",
     .status = 3,
     .err = "pelrec: /dev/null: holds no data\n"},
};

INSTANTIATE_TEST_SUITE_P(Lines, Outputs, ::testing::ValuesIn(kCases), rowName);

// A conversion held at a known point, reading a FIFO that is filled slowly, and
// ended by a signal: the temporary file goes, the old output stays, and the
// signal ends the command as it would have without the command's handler.
class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, RemovesTheTemporaryFile) {
    const int signal = GetParam();
    const TempDir dir;
    writeFile(dir / "out.mot", "old");
    ASSERT_EQ(::mkfifo((dir / "in.hex").c_str(), 0600), 0);
    const std::string input = dir / "in.hex", output = dir / "out.mot";
    const pid_t child = ::fork();
    if (child == 0) {
        // As a shell starts a command in the foreground, whatever this process ignores.
        for (const int each : {SIGINT, SIGTERM, SIGHUP}) ::signal(each, SIG_DFL);
        ::execl(PELREC_COMMAND, "pelrec", "convert", input.c_str(), "-o", output.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    // The command waits for this writer, makes its temporary file and then
    // waits for more than the first record.
    const int fifo = ::open(input.c_str(), O_WRONLY);
    const std::string first = ":020000020000FC\r\n";
    EXPECT_EQ(::write(fifo, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (leftOver(dir).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(leftOver(dir).size(), 1u) << "no temporary file while the input was read";
    ::kill(child, signal);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    ::close(fifo);

    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(readFile(output), "old");
    EXPECT_EQ(leftOver(dir), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& row) {
                             return std::string(sigabbrev_np(row.param));
                         });

} // namespace
} // namespace pelrec::testing
