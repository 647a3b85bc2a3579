// Times the four conversions on a 1 MiB image against two yardsticks: the floor,
// which only reads the input and writes a file as large as the output, and
// objcopy doing the same conversion. Ours and the floor are timed each as a
// program of its own (pelrec_convert and pelrec_floor, start-up included, as
// objcopy is), and both again inside this process, which shows the work alone.
//
//   pelrec_bench [repetitions]
#include "pelrec.h"
#include "tempdir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr std::size_t kImageBytes = 1 << 20;
constexpr const char* kRom = "1024k";
constexpr std::size_t kFloorBuffer = 1 << 20;

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {
        if (fd_ < 0) throw std::runtime_error(std::string("open: ") + std::strerror(errno));
    }
    ~Fd() { ::close(fd_); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

using pelrec::testing::TempDir;

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) throw std::runtime_error(std::string("write: ") + std::strerror(errno));
        data += done;
        size -= static_cast<std::size_t>(done);
    }
}

void writeRandomImage(const std::string& path) {
    std::mt19937 generator(1);
    std::vector<char> bytes(kImageBytes);
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
    const Fd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    writeAll(out.get(), bytes.data(), bytes.size());
}

std::size_t fileSize(const std::string& path) {
    return static_cast<std::size_t>(std::filesystem::file_size(path));
}

// The least any conversion has to do: read its input whole and write a file of
// its output's size.
void readAndWrite(const std::string& input, const std::string& output, std::size_t outputBytes) {
    static std::vector<char> buffer(kFloorBuffer);
    const Fd in(::open(input.c_str(), O_RDONLY | O_CLOEXEC));
    for (;;) {
        const ssize_t got = ::read(in.get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw std::runtime_error(std::string("read: ") + std::strerror(errno));
        if (got == 0) break;
    }
    const Fd out(::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    for (std::size_t left = outputBytes; left > 0;) {
        const std::size_t n = std::min(left, buffer.size());
        writeAll(out.get(), buffer.data(), n);
        left -= n;
    }
}

// Runs a program and waits for it; throws unless it exits with 0.
void runProcess(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + args[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(args[0] + " failed");
}

double milliseconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

int runConversion(const std::string& name, const char* in, const char* out, const char* rom) {
    if (name == "b2h") return b2h(in, out, rom);
    if (name == "h2b") return h2b(in, out, rom);
    if (name == "m2h") return m2h(in, out);
    if (name == "h2m") return h2m(in, out);
    throw std::runtime_error("unknown conversion " + name);
}

// Each conversion with its input and objcopy's nearest equivalent.
struct Conversion {
    const char* name;
    std::string input;
    const char* objcopyFrom;
    const char* objcopyTo;
};

std::vector<Conversion> conversions(const TempDir& dir) {
    return {
        {"b2h", dir / "image.bin", "binary", "ihex"},
        {"h2b", dir / "image.hex", "ihex", "binary"},
        {"m2h", dir / "image.mot", "srec", "ihex"},
        {"h2m", dir / "image.hex", "ihex", "srec"},
    };
}

void check(int result, const char* what) {
    if (result != 0)
        throw std::runtime_error(std::string(what) + " returned " + std::to_string(result));
}

// The Intel HEX and S-record inputs, made from the image by the library itself.
void makeInputs(const TempDir& dir) {
    writeRandomImage(dir / "image.bin");
    check(b2h((dir / "image.bin").c_str(), (dir / "image.hex").c_str(), kRom), "b2h");
    check(h2m((dir / "image.hex").c_str(), (dir / "image.mot").c_str()), "h2m");
}

struct Timing {
    double ours;
    double floor;
    double objcopy;
    double oursProcess;
    double floorProcess;
};

void keepBest(double& best, const std::function<void()>& run) {
    best = std::min(best, milliseconds(run));
}

// Ours and the floor take turns, so that a burst of other load on the machine
// hits both rather than one. Processes run apart: starting one disturbs the
// caches for whatever runs next.
Timing measure(const TempDir& dir, const Conversion& conversion, int repetitions) {
    const std::string ours = dir / "ours.out", floor = dir / "floor.out", peer = dir / "peer.out";
    const auto runOurs = [&] {
        check(runConversion(conversion.name, conversion.input.c_str(), ours.c_str(), kRom),
              conversion.name);
    };
    runOurs();
    const std::string outputBytes = std::to_string(fileSize(ours));
    const auto runFloor = [&] { readAndWrite(conversion.input, floor, std::stoul(outputBytes)); };
    const std::vector<std::string> processes[] = {
        {"objcopy", "-I", conversion.objcopyFrom, "-O", conversion.objcopyTo, conversion.input,
         peer},
        {PELREC_CONVERT, conversion.name, conversion.input, ours, kRom},
        {PELREC_FLOOR, conversion.input, floor, outputBytes},
    };
    constexpr double kNone = 1e300;
    Timing best{kNone, kNone, kNone, kNone, kNone};
    for (int i = 0; i < repetitions; ++i) {
        keepBest(best.ours, runOurs);
        keepBest(best.floor, runFloor);
    }
    double* const processBest[] = {&best.objcopy, &best.oursProcess, &best.floorProcess};
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < repetitions; ++i)
            keepBest(*processBest[p], [&] { runProcess(processes[p]); });
    return best;
}

// A conversion run as a program takes at most 1.3 times as long as a program
// that only reads its input and writes a file of its output's size, and at most
// half as long as objcopy doing the same conversion.
bool holds(const Timing& timing) {
    return timing.oursProcess <= 1.3 * timing.floorProcess &&
           timing.oursProcess <= 0.5 * timing.objcopy;
}

int runTable(int repetitions) {
    const TempDir dir;
    makeInputs(dir);
    std::printf("1 MiB random image, best of %d runs, times in ms\n\n", repetitions);
    std::printf("%-10s %10s %11s %6s %9s  %-7s %8s %8s %6s\n", "conversion", "ours(proc)",
                "floor(proc)", "ratio", "objcopy", "target", "ours", "floor", "ratio");
    for (const Conversion& conversion : conversions(dir)) {
        const Timing t = measure(dir, conversion, repetitions);
        std::printf("%-10s %10.2f %11.2f %6.2f %9.2f  %-7s %8.2f %8.2f %6.2f\n", conversion.name,
                    t.oursProcess, t.floorProcess, t.oursProcess / t.floorProcess, t.objcopy,
                    holds(t) ? "holds" : "MISSED", t.ours, t.floor, t.ours / t.floor);
    }
    std::printf("\n(proc): each job as a program of its own, start-up included, as objcopy is;\n"
                "target: ours(proc) <= 1.3 x floor(proc) and <= half of objcopy\n"
                "ours, floor: the same two jobs inside this process, the work alone\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    try {
        const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
        return runTable(repetitions);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pelrec_bench: %s\n", error.what());
        return 1;
    }
}
