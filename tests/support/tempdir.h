// SPDX-License-Identifier: MIT
// A fresh temporary directory, removed with everything in it when it goes out of
// scope. Shared by the tests and the benchmark.
#ifndef PELREC_TESTS_TEMPDIR_H
#define PELREC_TESTS_TEMPDIR_H

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

namespace pelrec::testing {

class TempDir {
  public:
    // In the system's temporary directory (TMPDIR) unless another parent is named.
    explicit TempDir(const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
#ifdef _WIN32
        // Windows has no mkdtemp: a random name that no folder has yet.
        std::random_device random;
        for (int tries = 0;; ++tries) {
            path_ = parent / ("pelrec-" + std::to_string(random()));
            if (std::filesystem::create_directory(path_)) break;
            if (tries == 100) throw std::runtime_error("no fresh temporary directory");
        }
#else
        std::string pattern = (parent / "pelrec-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
#endif
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Full path of a file in the directory, as the C string the library takes.
    std::string operator/(const std::string& name) const {
        return (path_ / name).string();
    }
    const std::filesystem::path& path() const {
        return path_;
    }

  private:
    std::filesystem::path path_;
};

} // namespace pelrec::testing

#endif
