// SPDX-License-Identifier: MIT
// Times each conversion inside this process, on 256 KiB and 1 MiB images of
// random bytes and of 0xFF, and on the Intel HEX and S-record files made from
// them, in wall-clock time. Throughput is in image bytes per second, so that the four conversions
// of one image compare directly.
//
//   pelrec_bench [Google Benchmark flags, e.g. --benchmark_filter=h2b]
#include "pelrec.h"
#include "tempdir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using pelrec::testing::TempDir;

enum class Fill { Random, Erased };

struct Image {
    std::size_t bytes;
    Fill fill;
    std::string name() const {
        return std::to_string(bytes / 1024) + "k_" + (fill == Fill::Random ? "random" : "ff");
    }
};

const Image kImages[] = {
    {256 << 10, Fill::Random},
    {256 << 10, Fill::Erased},
    {1 << 20, Fill::Random},
    {1 << 20, Fill::Erased},
};

std::string imageBytes(const Image& image) {
    std::string bytes(image.bytes, '\xFF');
    if (image.fill == Fill::Random) {
        std::mt19937 random(20261215);
        for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

// The three files of one image: the binary, and the Intel HEX and S-record
// files the library makes from it.
struct Inputs {
    std::string bin, hex, mot;
};

Inputs makeInputs(const TempDir& dir, const Image& image) {
    const Inputs inputs{dir / (image.name() + ".bin"), dir / (image.name() + ".hex"),
                        dir / (image.name() + ".mot")};
    std::ofstream(inputs.bin, std::ios::binary) << imageBytes(image);
    if (b2h(inputs.bin.c_str(), inputs.hex.c_str(), "1024k") != 0 ||
        h2m(inputs.hex.c_str(), inputs.mot.c_str()) != 0) {
        std::fprintf(stderr, "cannot make the inputs for %s\n", image.name().c_str());
        std::exit(1);
    }
    return inputs;
}

template <class Convert>
void registerConversion(const std::string& name, const Image& image, Convert convert) {
    benchmark::RegisterBenchmark(
        name.c_str(),
        [image, convert](benchmark::State& state) {
            for (auto _ : state) {
                if (convert() != 0) state.SkipWithError("the conversion failed");
            }
            state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(image.bytes));
        })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime(); // the files' I/O is part of the work
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    const TempDir dir;
    const std::string out = dir / "out";
    std::vector<Inputs> inputs;
    for (const Image& image : kImages) inputs.push_back(makeInputs(dir, image));

    for (std::size_t i = 0; i < std::size(kImages); ++i) {
        const Image& image = kImages[i];
        const Inputs in = inputs[i];
        const std::string suffix = "/" + image.name();
        registerConversion("b2h" + suffix, image,
                           [in, out] { return b2h(in.bin.c_str(), out.c_str(), "1024k"); });
        registerConversion("h2b" + suffix, image,
                           [in, out] { return h2b(in.hex.c_str(), out.c_str(), "1024k"); });
        registerConversion("m2h" + suffix, image,
                           [in, out] { return m2h(in.mot.c_str(), out.c_str()); });
        registerConversion("h2m" + suffix, image,
                           [in, out] { return h2m(in.hex.c_str(), out.c_str()); });
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
