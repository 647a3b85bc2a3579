// SPDX-License-Identifier: MIT
#include "messages.h"

#include <cstdio>
#include <cstring>

namespace pelrec::cli {

void complain(const std::string& file, std::size_t line, const std::string& what) {
    std::string text = "pelrec: ";
    if (!file.empty()) text += file + (line != 0 ? ":" + std::to_string(line) : "") + ": ";
    text += what + "\n";
    std::fputs(text.c_str(), stderr);
}

void complainErrno(const std::string& file, int error) {
    complain(file, 0, std::strerror(error));
}

} // namespace pelrec::cli
