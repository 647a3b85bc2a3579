// SPDX-License-Identifier: MIT
// Every catalogue CRC against python3-crccheck, an implementation of its own:
// over "123456789" through crccheck's entry of the same name, where it has
// one, and over random buffers through its model of the same parameters.
#include "image/crc.h"
#include "peerrun.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace pelrec {
namespace {

// Reads "NAME WIDTH POLY INIT REFIN REFOUT XOROUT HEXDATA" lines and prints, for
// each, crccheck's CRC of the data by those parameters and, for the nine check
// bytes, by its own entry of that name ("-" when it has none).
constexpr char kScript[] = R"(
import sys, crccheck.crc as c
classes = {n.lower(): o for n, o in vars(c).items() if isinstance(o, type) and issubclass(o, c.CrcBase)}
for line in open(sys.argv[1]):
    name, w, poly, init, rin, rout, xor, data = line.split(' ')
    data = bytes.fromhex(data.strip())
    m = c.Crc(int(w), int(poly, 16), int(init, 16), rin == '1', rout == '1', int(xor, 16))
    named = '-'
    if data == b'123456789':
        key = name.replace('CRC-', 'crc', 1).replace('/', '').replace('-', '').lower()
        if key in classes: named = '%x' % classes[key].calc(data)
    print(name, '%x' % m.calc(data), named)
)";

std::string hexOf(const std::vector<unsigned char>& bytes) {
    std::string text;
    char pair[3];
    for (unsigned char b : bytes) {
        std::snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

struct Job {
    std::string name;
    std::vector<unsigned char> data;
    std::uint64_t ours;
};

TEST(CrcPeers, EveryCatalogueEntryAgreesWithCrccheck) {
    const testing::TempDir dir;
    std::mt19937 random(1234);
    std::vector<Job> jobs;
    std::ostringstream lines;
    for (const NamedCrc& entry : crcCatalogue()) {
        std::vector<std::vector<unsigned char>> buffers{
            {'1', '2', '3', '4', '5', '6', '7', '8', '9'}, {}};
        for (std::size_t size : {1u, 7u, 64u, 1000u}) {
            std::vector<unsigned char> bytes(size);
            for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
            buffers.push_back(bytes);
        }
        for (const auto& bytes : buffers) {
            const CrcModel& m = entry.model;
            jobs.push_back({std::string(entry.name), bytes, crcOf(m, bytes.data(), bytes.size())});
            char params[128];
            std::snprintf(params, sizeof params, "%d %llx %llx %d %d %llx", m.width,
                          static_cast<unsigned long long>(m.poly),
                          static_cast<unsigned long long>(m.init), m.refin, m.refout,
                          static_cast<unsigned long long>(m.xorout));
            lines << entry.name << ' ' << params << ' ' << hexOf(bytes) << '\n';
        }
    }
    const std::string input = dir / "jobs.txt", script = dir / "crc.py";
    testing::writeFile(input, lines.str());
    testing::writeFile(script, kScript);
    // Debian's own python3, where python3-crccheck lives.
    const std::string out = testing::runPeer(dir, "/usr/bin/python3 " + testing::quoted(script) +
                                                      " " + testing::quoted(input))
                                .out;
    std::istringstream results(out);
    int named = 0;
    for (const Job& job : jobs) {
        std::string name, generic, byName;
        ASSERT_TRUE(results >> name >> generic >> byName) << job.name;
        ASSERT_EQ(name, job.name);
        EXPECT_EQ(std::stoull(generic, nullptr, 16), job.ours)
            << job.name << " over " << job.data.size() << " bytes";
        if (byName != "-") {
            ++named;
            EXPECT_EQ(std::stoull(byName, nullptr, 16), job.ours) << job.name << " by name";
        }
    }
    // crccheck names most of the catalogue's entries as the catalogue does.
    EXPECT_GE(named, 60);
}

} // namespace
} // namespace pelrec
