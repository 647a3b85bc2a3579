// SPDX-License-Identifier: MIT
// Every way a conversion can fail on its files, through every export it applies
// to: the result it must end in, what it must leave of its output, and that
// nothing else is lost: the input and the files beside it keep their bytes and
// modes, and every file the call opened is closed again.
#include "exports.h"
#include "signalstate.h"
#include "testfiles.h"
#include "unprivileged.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

namespace pelrec {
namespace {

namespace fs = std::filesystem;
using testing::Export;
using testing::kExports;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// What a call must leave under the output name.
enum class Output {
    Absent,         // nothing was created
    AsItWas,        // the file, directory or device there before, untouched
    EmptyConverted, // the export's conversion of an empty input
};

struct Names {
    std::string input;
    std::string output;
    // Made just before the call and dropped after it, in the process that calls;
    // when set, that is a forked child, so that what it does (a limit, a signal
    // that kills) stays there.
    std::function<std::shared_ptr<void>()> aroundCall = {};
};

struct Fault {
    const char* name;
    // Builds the case in the directory around the export's valid input.
    std::function<Names(const TempDir&, const std::string& validInput)> setUp;
    int result;
    Output output;
    // Rests on permissions, which root ignores (see unprivileged.h).
    bool unprivileged = false;
    // The exports it applies to; all when empty.
    std::vector<std::string> only = {};
};

Names inputBeside(const TempDir& dir, const std::string& bytes, const std::string& output) {
    writeFile(dir / "in", bytes);
    return {dir / "in", output};
}

// Every output is longer than this limit, which SIGXFSZ enforces.
std::shared_ptr<void> limitFileSizeToEightBytes() {
    const rlimit eightBytes{8, 8};
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &eightBytes), 0);
    return std::shared_ptr<void>();
}

// A file of the system's, or an empty name (the case is skipped) where the
// system has none.
std::string systemFile(const char* path) {
    return fs::exists(path) ? path : "";
}

// The open descriptors and what each leads to, but the one that lists them.
std::map<int, std::string> openDescriptors() {
    const std::string listing = "/proc/" + std::to_string(::getpid()) + "/fd";
    std::map<int, std::string> open;
    for (const auto& entry : fs::directory_iterator(listing)) {
        std::error_code gone;
        const std::string target = fs::read_symlink(entry, gone);
        if (target != listing) open[std::stoi(entry.path().filename().string())] = target;
    }
    return open;
}

// A FIFO's only reader, which fills it and leaves once a writer has opened it:
// the writer then waits in its first write, which fails with EPIPE (and raises
// SIGPIPE) when the reader goes.
class ReaderThatLeaves {
  public:
    explicit ReaderThatLeaves(const std::string& fifo)
        : reader_(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK)) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        const std::string block(4096, 'x');
        while (writer >= 0 && ::write(writer, block.data(), block.size()) > 0) {
        }
        ::close(writer);
        leaving_ = std::thread([this] {
            // The reader sees a hang-up for as long as no writer has the FIFO open.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            for (pollfd fd{reader_, POLLIN, 0}; ::poll(&fd, 1, 0) == 1 &&
                                                (fd.revents & POLLHUP) != 0 &&
                                                std::chrono::steady_clock::now() < deadline;)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ::close(reader_);
        });
    }
    ~ReaderThatLeaves() { leaving_.join(); }
    ReaderThatLeaves(const ReaderThatLeaves&) = delete;
    ReaderThatLeaves& operator=(const ReaderThatLeaves&) = delete;

  private:
    int reader_;
    std::thread leaving_;
};

const std::string kPastTheRange = ":02000002FFFFFE\n:01FFFF000001\n";

// A file "out" holding "keep", for a failure that must not touch it.
std::string existingOutput(const TempDir& dir) {
    writeFile(dir / "out", "keep");
    return dir / "out";
}

const Fault kFaults[] = {
    {"OutputOnAFullDevice",
     [](const TempDir& dir, const std::string& valid) {
         return inputBeside(dir, valid, "/dev/full");
     },
     1, Output::AsItWas},
    {"OutputInAReadOnlyDirectory",
     [](const TempDir& dir, const std::string& valid) {
         fs::create_directory(dir / "readonly");
         fs::permissions(dir / "readonly", fs::perms(0555));
         return inputBeside(dir, valid, dir / "readonly/out");
     },
     1, Output::Absent, true},
    {"OutputInAMissingDirectory",
     [](const TempDir& dir, const std::string& valid) {
         return inputBeside(dir, valid, dir / "no/such/out");
     },
     1, Output::Absent},
    {"OutputNamingADirectory",
     [](const TempDir& dir, const std::string& valid) {
         fs::create_directory(dir / "out");
         writeFile(dir / "out/kept", "kept");
         return inputBeside(dir, valid, dir / "out");
     },
     1, Output::AsItWas},
    // Opening a FIFO without a reader for writing would wait for ever.
    {"OutputIsAFifo",
     [](const TempDir& dir, const std::string& valid) {
         EXPECT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
         return inputBeside(dir, valid, dir / "fifo");
     },
     1, Output::AsItWas},
    {"InputMissing",
     [](const TempDir& dir, const std::string&) {
         return Names{dir / "missing", dir / "out"};
     },
     1, Output::Absent},
    {"InputIsADirectory",
     [](const TempDir& dir, const std::string&) {
         fs::create_directory(dir / "directory");
         return Names{dir / "directory", existingOutput(dir)};
     },
     1, Output::AsItWas},
    // Opening a FIFO that has no writer would wait for ever.
    {"InputIsAFifo",
     [](const TempDir& dir, const std::string&) {
         EXPECT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
         return Names{dir / "fifo", existingOutput(dir)};
     },
     1, Output::AsItWas},
    // Reads as an empty file, which would convert.
    {"InputIsADevice",
     [](const TempDir& dir, const std::string&) {
         return Names{"/dev/null", existingOutput(dir)};
     },
     1, Output::AsItWas},
    {"InputUnreadable",
     [](const TempDir& dir, const std::string& valid) {
         const Names names = inputBeside(dir, valid, dir / "out");
         fs::permissions(names.input, fs::perms::none);
         return names;
     },
     1, Output::Absent, true},
    {"OutputIsTheInputByName",
     [](const TempDir& dir, const std::string& valid) {
         return inputBeside(dir, valid, dir / "in");
     },
     1, Output::AsItWas},
    {"OutputIsTheInputByAnotherSpelling",
     [](const TempDir& dir, const std::string& valid) {
         return inputBeside(dir, valid, (dir.path() / "." / "in").string());
     },
     1, Output::AsItWas},
    {"OutputIsAHardLinkToTheInput",
     [](const TempDir& dir, const std::string& valid) {
         const Names names = inputBeside(dir, valid, dir / "hardlink");
         fs::create_hard_link(names.input, names.output);
         return names;
     },
     1, Output::AsItWas},
    {"OutputIsASymlinkToTheInput",
     [](const TempDir& dir, const std::string& valid) {
         const Names names = inputBeside(dir, valid, dir / "symlink");
         fs::create_symlink(names.input, names.output);
         return names;
     },
     1, Output::AsItWas},
    // The kernel answers EIO for the unmapped start of a process's memory, a
    // regular file of size 0 as far as stat is concerned. A text reader must not
    // take the error for the end of its input, nor b2h for the end it expects.
    // b2h takes the size the kernel gives, 0, and its output is whole before
    // the read that should find the end fails. What a failed call had written
    // goes with its new file: no output is made, an old one stays as it was.
    {"InputReadFails",
     [](const TempDir& dir, const std::string&) {
         return Names{"/proc/self/mem", dir / "out"};
     },
     1, Output::Absent},
    {"InputReadFailsOverAnOldOutput",
     [](const TempDir& dir, const std::string&) {
         return Names{"/proc/self/mem", existingOutput(dir)};
     },
     1, Output::AsItWas},
    // Size 0 at open, and then it reads as text.
    {"InputLongerThanItsSize",
     [](const TempDir& dir, const std::string&) {
         return Names{"/proc/cpuinfo", dir / "out"};
     },
     1,
     Output::Absent,
     false,
     {"b2h"}},
    // Reports a page and reads a number.
    {"InputShorterThanItsSize",
     [](const TempDir& dir, const std::string&) {
         return Names{systemFile("/sys/kernel/uevent_seqnum"), dir / "out"};
     },
     1,
     Output::Absent,
     false,
     {"b2h"}},
    {"OutputIsAFifoWhoseReaderLeaves",
     [](const TempDir& dir, const std::string& valid) {
         EXPECT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
         Names names = inputBeside(dir, valid, dir / "fifo");
         names.aroundCall = [fifo = names.output] {
             return std::make_shared<ReaderThatLeaves>(fifo);
         };
         return names;
     },
     1, Output::AsItWas},
    {"OutputBeyondTheFileSizeLimit",
     [](const TempDir& dir, const std::string& valid) {
         Names names = inputBeside(dir, valid, dir / "out");
         names.aroundCall = limitFileSizeToEightBytes;
         return names;
     },
     1, Output::Absent},
    {"OutputBeyondTheFileSizeLimitOverAnOldOutput",
     [](const TempDir& dir, const std::string& valid) {
         Names names = inputBeside(dir, valid, existingOutput(dir));
         names.aroundCall = limitFileSizeToEightBytes;
         return names;
     },
     1, Output::AsItWas},
    {"EmptyInput",
     [](const TempDir& dir, const std::string&) { return inputBeside(dir, "", dir / "out"); }, 0,
     Output::EmptyConverted},
    {"BinaryLargerThanTheRom", // b2h's ROM size is 256k
     [](const TempDir& dir, const std::string&) {
         return inputBeside(dir, std::string(0x40001, '\x55'), dir / "out");
     },
     2,
     Output::Absent,
     false,
     {"b2h"}},
    {"BinaryLargerThanTheRomOverAnOldOutput",
     [](const TempDir& dir, const std::string&) {
         return inputBeside(dir, std::string(0x40001, '\x55'), existingOutput(dir));
     },
     2,
     Output::AsItWas,
     false,
     {"b2h"}},
    // Data at 0x10FFEF: past h2b's 16k ROM and past h2m's 1 MiB.
    {"AddressError",
     [](const TempDir& dir, const std::string&) {
         return inputBeside(dir, kPastTheRange, dir / "out");
     },
     5,
     Output::Absent,
     false,
     {"h2b", "h2m"}},
    {"AddressErrorOverAnOldOutput",
     [](const TempDir& dir, const std::string&) {
         return inputBeside(dir, kPastTheRange, existingOutput(dir));
     },
     5,
     Output::AsItWas,
     false,
     {"h2b", "h2m"}},
    // m2h has written its first record when it meets data past 1 MiB.
    {"MotorolaAddressError",
     [](const TempDir& dir, const std::string&) {
         return inputBeside(dir, "S3068000123455D0\n", dir / "out");
     },
     5,
     Output::Absent,
     false,
     {"m2h"}},
    {"MotorolaAddressErrorOverAnOldOutput",
     [](const TempDir& dir, const std::string&) {
         return inputBeside(dir, "S3068000123455D0\n", existingOutput(dir));
     },
     5,
     Output::AsItWas,
     false,
     {"m2h"}},
};

struct Case {
    const Export* conversion;
    const Fault* fault;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.conversion->name << ' ' << c.fault->name;
}

std::vector<Case> everyCase() {
    std::vector<Case> cases;
    for (const Fault& fault : kFaults) {
        for (const Export& conversion : kExports) {
            const auto& only = fault.only;
            if (only.empty() || std::find(only.begin(), only.end(), conversion.name) != only.end())
                cases.push_back({&conversion, &fault});
        }
    }
    return cases;
}

// Every entry below a directory, symbolic links not followed: its type and mode,
// and the bytes of a regular file or the target of a link.
using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot(const fs::path& top) {
    Snapshot entries;
    for (const auto& entry : fs::recursive_directory_iterator(top)) {
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0) continue;
        std::ostringstream what;
        what << "mode " << std::oct << info.st_mode << std::dec << ", ";
        if (S_ISREG(info.st_mode))
            // An unreadable file can only be compared by size when not run as root.
            what << info.st_size << " bytes "
                 << (::access(entry.path().c_str(), R_OK) == 0 ? readFile(entry.path()) : "");
        else if (S_ISLNK(info.st_mode))
            what << "link to " << fs::read_symlink(entry.path());
        entries[fs::relative(entry.path(), top).string()] = what.str();
    }
    return entries;
}

// The entries that came, went or changed; empty when none did.
std::string differences(const Snapshot& before, const Snapshot& after) {
    std::string changed;
    for (const auto& [name, what] : before) {
        const auto now = after.find(name);
        if (now == after.end())
            changed += name + " is gone\n";
        else if (now->second != what)
            changed += name + " changed\n";
    }
    for (const auto& entry : after)
        if (!before.count(entry.first)) changed += entry.first + " appeared\n";
    return changed;
}

// Whether a descriptor is open that was not before.
bool openedAny(const std::map<int, std::string>& before) {
    for (const auto& entry : openDescriptors()) {
        const auto was = before.find(entry.first);
        if (was == before.end() || was->second != entry.second) return true;
    }
    return false;
}

// Added to a call's result when it left a descriptor open, and when it changed
// the caller's signals.
constexpr int kLeftADescriptorOpen = 0x40;
constexpr int kChangedSignals = 0x80;

class Faults : public ::testing::TestWithParam<Case> {};

TEST_P(Faults, EndInTheirResultAndLoseNothing) {
    const Export& conversion = *GetParam().conversion;
    const Fault& fault = *GetParam().fault;
    TempDir dir;
    fs::permissions(dir.path(), fs::perms::all); // let "nobody" in
    const Names names = fault.setUp(dir, conversion.validInput);

    if (names.input.empty()) GTEST_SKIP() << "this system has not the file the case needs";
    const Snapshot before = snapshot(dir.path());

    const auto call = [&] {
        const std::shared_ptr<void> around = names.aroundCall ? names.aroundCall() : nullptr;
        const auto open = openDescriptors();
        const std::string signals = testing::writeSignalState();
        const int result = conversion.call(names.input.c_str(), names.output.c_str());
        return result | (openedAny(open) ? kLeftADescriptorOpen : 0) |
               (testing::writeSignalState() == signals ? 0 : kChangedSignals);
    };
    const auto callAsTheCase = [&] {
        return fault.unprivileged ? testing::withoutRootPrivileges(call) : call();
    };
    ::testing::internal::CaptureStdout();
    const int status = names.aroundCall ? testing::inForkedChild(callAsTheCase) : callAsTheCase();
    const std::string console = ::testing::internal::GetCapturedStdout();
    ASSERT_NE(status, testing::kCannotDropRoot) << "could not become an ordinary user";
    ASSERT_NE(status, testing::kDidNotExit) << "the call killed its process";

    EXPECT_EQ(status & ~(kLeftADescriptorOpen | kChangedSignals), fault.result);
    EXPECT_EQ(status & kLeftADescriptorOpen, 0) << "a descriptor was left open";
    EXPECT_EQ(status & kChangedSignals, 0) << "the caller's signal mask, handlers or pending "
                                              "signals changed";
    EXPECT_EQ(console, fault.result == 2   ? "File size error.\n"
                       : fault.result == 5 ? "Address error!\n"
                                           : "");

    Snapshot after = snapshot(dir.path());
    struct stat info {};
    const bool outputExists = ::lstat(names.output.c_str(), &info) == 0;
    switch (fault.output) {
    case Output::Absent:
        EXPECT_FALSE(outputExists);
        break;
    case Output::AsItWas:
        break; // the snapshot shows it, or it is a device
    case Output::EmptyConverted:
        ASSERT_TRUE(outputExists && S_ISREG(info.st_mode));
        EXPECT_EQ(readFile(names.output), conversion.emptyOutput);
        after.erase(fs::relative(names.output, dir.path()).string());
        break;
    }
    EXPECT_EQ(differences(before, after), "");
}

INSTANTIATE_TEST_SUITE_P(EveryExport, Faults, ::testing::ValuesIn(everyCase()),
                         [](const auto& row) {
                             return std::string(row.param.conversion->name) + '_' +
                                    row.param.fault->name;
                         });

// A 64 MiB input that is one line without a line end, read in pieces of 253
// characters of which a record may begin only the first, or the last one that
// starts near the end. Made sparse: the two records and NUL bytes between them.
struct LongLine {
    const char* conversion;
    std::string head; // at the start of the line
    std::string tail; // at the start of a piece near its end
    std::string output;
};

void PrintTo(const LongLine& line, std::ostream* os) {
    *os << line.conversion;
}

const std::string kSixteenZeros(32, '0');

const LongLine kLongLines[] = {
    {"h2b", ":10000000" + kSixteenZeros, ":0100100077", // ROM size 16k
     std::string(16, '\0') + '\x77' + std::string(0x4000 - 17, '\xFF')},
    {"m2h", "S1130000" + kSixteenZeros, "S104001077",
     ":020000020000FC\r\n:10000000" + kSixteenZeros + "F0\r\n:010010007778\r\n"},
    {"h2m", ":10000000" + kSixteenZeros, ":0100100077",
     "S214000000" + kSixteenZeros + "EB\nS2050000107773\n"},
};

class SixtyFourMebibyteLine : public ::testing::TestWithParam<LongLine> {};

TEST_P(SixtyFourMebibyteLine, ConvertsTheRecordsAtItsEnds) {
    const LongLine& line = GetParam();
    const auto conversion =
        std::find_if(std::begin(kExports), std::end(kExports), [&line](const Export& e) {
            return std::strcmp(e.name, line.conversion) == 0;
        });
    ASSERT_NE(conversion, std::end(kExports));
    TempDir dir;
    const std::string in = dir / "in", out = dir / "out";
    constexpr std::uint64_t kSize = 64u << 20;
    writeFile(in, line.head);
    fs::resize_file(in, kSize);
    {
        std::fstream file(in, std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(static_cast<std::streamoff>((kSize - 64) / 253 * 253));
        file.write(line.tail.data(), static_cast<std::streamsize>(line.tail.size()));
        ASSERT_TRUE(file.good());
    }
    ASSERT_EQ(fs::file_size(in), kSize);
    EXPECT_EQ(conversion->call(in.c_str(), out.c_str()), 0);
    EXPECT_EQ(readFile(out), line.output);
}

INSTANTIATE_TEST_SUITE_P(TextReaders, SixtyFourMebibyteLine, ::testing::ValuesIn(kLongLines),
                         [](const auto& row) { return std::string(row.param.conversion); });

// Outputs that a new file cannot replace faithfully are written in place, but
// only once the conversion has succeeded: a failed call (here one whose input
// read fails, which prints nothing) leaves them as they were. Each case makes
// dir/out holding "keep" and says where the call runs.
struct InPlace {
    const char* name;
    std::function<void(const TempDir&)> setUp;
    // The call in the case's process: a forked child where the case needs one.
    std::function<int(const std::function<int()>&)> around;
    std::string other = {}; // another name of the output, which must hold the same
};

void PrintTo(const InPlace& c, std::ostream* os) {
    *os << c.name;
}

const InPlace kInPlace[] = {
    {"AFileWithAnotherLink",
     [](const TempDir& dir) {
         writeFile(dir / "out", "keep");
         fs::create_hard_link(dir / "out", dir / "other");
     },
     [](const std::function<int()>& call) { return call(); }, "other"},
    // Named as the output while it is the caller's standard output: it must
    // stay the file that standard output writes to.
    {"TheCallersStandardOutput", [](const TempDir& dir) { writeFile(dir / "out", "keep"); },
     [](const std::function<int()>& call) {
         return testing::inForkedChild([&call] { return call(); });
     }},
    // Root writes anywhere; an ordinary user cannot make a file here.
    {"AFileInAFolderThatTakesNoNewFile",
     [](const TempDir& dir) {
         fs::create_directory(dir / "ro");
         writeFile(dir / "ro/out", "keep");
         fs::permissions(dir / "ro/out", fs::perms(0666));
         fs::permissions(dir / "ro", fs::perms(0555));
     },
     [](const std::function<int()>& call) { return testing::withoutRootPrivileges(call); }},
};

class InPlaceOutput : public ::testing::TestWithParam<InPlace> {};

TEST_P(InPlaceOutput, IsWrittenOnlyOnceTheConversionSucceeded) {
    const InPlace& c = GetParam();
    for (const Export& conversion : kExports) {
        TempDir dir;
        fs::permissions(dir.path(), fs::perms::all); // let "nobody" in
        c.setUp(dir);
        const std::string out = fs::exists(dir / "ro") ? dir / "ro/out" : dir / "out";
        writeFile(dir / "in", conversion.validInput);
        const std::string in = dir / "in";
        const auto callWith = [&](const std::string& input) {
            return c.around([&] {
                // The standard output row points the process's standard output at the file.
                if (std::string(c.name) == "TheCallersStandardOutput") {
                    const int fd = ::open(out.c_str(), O_WRONLY);
                    if (fd < 0 || ::dup2(fd, 1) != 1) return 100;
                    ::close(fd);
                }
                return conversion.call(input.c_str(), out.c_str());
            });
        };
        struct stat before {};
        ASSERT_EQ(::stat(out.c_str(), &before), 0);
        EXPECT_EQ(callWith("/proc/self/mem"), 1) << conversion.name;
        EXPECT_EQ(readFile(out), "keep") << conversion.name;
        EXPECT_EQ(callWith(in), 0) << conversion.name;
        EXPECT_EQ(readFile(out), conversion.validOutput) << conversion.name;
        struct stat after {};
        EXPECT_TRUE(::stat(out.c_str(), &after) == 0 && after.st_ino == before.st_ino)
            << conversion.name << ": not written in place";
        if (!c.other.empty()) {
            EXPECT_EQ(readFile(dir / c.other), conversion.validOutput) << conversion.name;
        }
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            EXPECT_NE(entry.path().filename().string().rfind(".pelrec", 0), 0u)
                << entry.path() << " was left";
        // So that the directory can be removed.
        if (fs::exists(dir / "ro")) fs::permissions(dir / "ro", fs::perms::all);
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, InPlaceOutput, ::testing::ValuesIn(kInPlace),
                         [](const auto& row) { return std::string(row.param.name); });

// What getfacl says of a file's access ACL; empty if it cannot tell.
std::string aclOf(const std::string& path) {
    std::string text;
    const std::string line = "getfacl -cE '" + path + "' 2>/dev/null";
    if (FILE* pipe = ::popen(line.c_str(), "r")) {
        char block[256];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;)
            text.append(block, n);
        ::pclose(pipe);
    }
    return text;
}

// A call's new file takes the old one's owner, group, mode and ACL, as the
// command's do: the same code.
TEST(ReplacedOutput, KeepsTheOldFilesOwnerModeAndAcl) {
    for (const Export& conversion : kExports) {
        TempDir dir;
        const std::string in = dir / "in", out = dir / "out";
        writeFile(in, conversion.validInput);
        writeFile(out, "keep");
        ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
        const std::string line = "setfacl -m u:daemon:rw- '" + out + "' 2>/dev/null";
        if (std::system(line.c_str()) != 0) GTEST_SKIP() << "no ACLs here";
        constexpr uid_t kDaemon = 1;
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(out.c_str(), kDaemon, kDaemon), 0);
        }
        struct stat old {};
        ASSERT_EQ(::stat(out.c_str(), &old), 0);
        const std::string acl = aclOf(out);
        ASSERT_NE(acl.find("user:daemon:rw-"), std::string::npos) << acl;

        EXPECT_EQ(conversion.call(in.c_str(), out.c_str()), 0) << conversion.name;
        EXPECT_EQ(readFile(out), conversion.validOutput) << conversion.name;
        struct stat now {};
        ASSERT_EQ(::stat(out.c_str(), &now), 0);
        EXPECT_NE(now.st_ino, old.st_ino) << conversion.name << ": not a new file";
        EXPECT_EQ(now.st_mode, old.st_mode) << conversion.name;
        EXPECT_EQ(now.st_uid, old.st_uid) << conversion.name;
        EXPECT_EQ(now.st_gid, old.st_gid) << conversion.name;
        EXPECT_EQ(aclOf(out), acl) << conversion.name;
    }
}

} // namespace
} // namespace pelrec
