// SPDX-License-Identifier: MIT
// What the four fuzz targets share: conversions run on files in a private
// directory (on a RAM disk when there is one), the way a leading byte picks a
// ROM size text and a padding, and a check that stops the run on an outcome no
// input may cause.
#ifndef PELREC_TESTS_FUZZ_HARNESS_H
#define PELREC_TESTS_FUZZ_HARNESS_H

#include "tempdir.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace pelrec::fuzzing {

// Aborts with a message, which libFuzzer reports as a crash and keeps the input.
inline void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline bool oneOf(int result, std::initializer_list<int> allowed) {
    for (int a : allowed)
        if (result == a) return true;
    return false;
}

// What one conversion returned and wrote; the output is valid until the next run.
struct Outcome {
    int result;
    std::string_view output;
};

// Runs conversions on files in a directory that lives as long as the process.
class Scratch {
  public:
    static Scratch& get() {
        static Scratch scratch;
        return scratch;
    }

    // Writes padding bytes of one value and then the data to the input file,
    // calls convert(input, output), reads the output back and removes both
    // files, so that nothing piles up between calls. The data may be the
    // previous run's output: it is written out before the buffer is reused.
    template <class Convert>
    Outcome run(Convert convert, const std::uint8_t* data, std::size_t size,
                std::size_t padding = 0, char pad = 0) {
        write(padding, pad, data, size);
        const int result = convert(inputPath_.c_str(), outputPath_.c_str());
        read();
        std::filesystem::remove(inputPath_);
        std::filesystem::remove(outputPath_);
        return {result, output_};
    }

    // Runs convert on a text and on the text with every letter but S in the
    // other case, and requires the same result and output of both. The readers
    // give a letter the value of its other case (hexbyte takes its low four bits)
    // and screen both cases alike; only the S-record start code tells them apart.
    // Upper-case digit pairs take the decoders' fast path, the rest the slow one,
    // so each checks the other.
    template <class Convert>
    Outcome runInBothCases(Convert convert, const std::uint8_t* data, std::size_t size,
                           std::size_t padding = 0, char pad = 0) {
        const int firstResult = run(convert, data, size, padding, pad).result;
        firstOutput_.assign(output_);
        otherCase_.assign(data, data + size);
        for (std::uint8_t& c : otherCase_) {
            const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            if (letter && c != 'S' && c != 's') c ^= 0x20;
        }
        const Outcome other = run(convert, otherCase_.data(), size, padding, pad);
        require(other.result == firstResult && other.output == firstOutput_,
                "the case of the letters changed the conversion");
        return other;
    }

  private:
    // The library's messages ("Address error!") would flood the fuzzer's log.
    Scratch() : dir_(ramDisk()), inputPath_(dir_ / "input"), outputPath_(dir_ / "output") {
        require(std::freopen("/dev/null", "w", stdout) != nullptr, "cannot silence stdout");
    }

    static std::filesystem::path ramDisk() {
        std::error_code ignored;
        if (std::filesystem::is_directory("/dev/shm", ignored) && ::access("/dev/shm", W_OK) == 0)
            return "/dev/shm";
        return std::filesystem::temp_directory_path();
    }

    using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

    void write(std::size_t padding, char pad, const std::uint8_t* data, std::size_t size) const {
        File file(std::fopen(inputPath_.c_str(), "wb"), std::fclose);
        require(file != nullptr, "cannot create the input file");
        char filler[4096];
        std::memset(filler, pad, sizeof filler);
        for (std::size_t n; padding > 0; padding -= n) {
            n = std::min(padding, sizeof filler);
            require(std::fwrite(filler, 1, n, file.get()) == n, "cannot write the input file");
        }
        require(std::fwrite(data, 1, size, file.get()) == size, "cannot write the input file");
    }

    // The whole output into a buffer kept from call to call: a fresh megabyte
    // each time would cost ASan a new mapping. Empty if there is no output.
    void read() {
        output_.clear();
        File file(std::fopen(outputPath_.c_str(), "rb"), std::fclose);
        if (!file) return;
        std::error_code ignored;
        output_.resize(std::filesystem::file_size(outputPath_, ignored));
        output_.resize(std::fread(output_.data(), 1, output_.size(), file.get()));
    }

    testing::TempDir dir_;
    std::string inputPath_, outputPath_;
    std::string output_;
    // runInBothCases' second input and first output, kept to spare allocations.
    std::vector<std::uint8_t> otherCase_;
    std::string firstOutput_;
};

// A ROM size text and a padding, chosen by a leading byte. Small ROMs come up
// most, since h2b writes the whole ROM on every call; the invalid texts stand
// for 1 MiB.
struct Shape {
    const char* rom;
    std::uint32_t romBytes;
    std::size_t padding; // bytes in front of the data, mostly none
};

inline Shape shapeOf(std::uint8_t selector) {
    static constexpr struct {
        const char* text;
        std::uint32_t bytes;
    } kRoms[16] = {
        {"16k", 0x4000},   {"16k", 0x4000},   {"16k", 0x4000},    {"16k", 0x4000},
        {"32k", 0x8000},   {"32k", 0x8000},   {"64k", 0x10000},   {"64k", 0x10000},
        {"128k", 0x20000}, {"256k", 0x40000}, {"512k", 0x80000},  {"1024k", 0x100000},
        {"", 0x100000},    {"16K", 0x100000}, {"16k ", 0x100000}, {"2M", 0x100000},
    };
    // Just below and at 64 KiB, where the file is read in another block and b2h
    // starts a segment.
    static constexpr std::size_t kPaddings[16] = {0, 0, 0, 0, 0,      0,      0,       0,
                                                  0, 0, 0, 0, 0xFF00, 0xFFE0, 0x10000, 0x1FFE0};
    const auto& rom = kRoms[selector & 0x0F];
    return {rom.text, rom.bytes, kPaddings[selector >> 4]};
}

} // namespace pelrec::fuzzing

#endif
