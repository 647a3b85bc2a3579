// SPDX-License-Identifier: MIT
// Whole files read and written by the tests, one way for all of them: a file
// that cannot be read or written fails the test that asked, by an exception
// GoogleTest reports, rather than reading as empty.
#ifndef PELREC_TESTS_WHOLEFILES_H
#define PELREC_TESTS_WHOLEFILES_H

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace pelrec::testing {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    char block[1 << 16];
    while (in.read(block, sizeof block) || in.gcount() > 0)
        bytes.append(block, static_cast<std::size_t>(in.gcount()));
    if (!in.is_open() || in.bad()) throw std::runtime_error("cannot read " + path.string());
    return bytes;
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out.fail()) throw std::runtime_error("cannot write " + path.string());
}

#ifdef PELREC_TEST_DATA
// One of the expected-output files in tests/data.
inline std::string dataFile(const std::string& name) {
    return readFile(std::filesystem::path(PELREC_TEST_DATA) / name);
}
#endif

} // namespace pelrec::testing

#endif
