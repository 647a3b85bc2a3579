// SPDX-License-Identifier: MIT
#include "cli/outputformat.h"

#include "cli/messages.h"

namespace pelrec::cli {

std::string outputName(const std::string& path, Format format) {
    if (path == "-") return path;
    const std::size_t at = extensionAt(path);
    return (at == std::string::npos ? path : path.substr(0, at)) + "." + formatInfo(format).name;
}

std::optional<Format> outputFormat(const ConvertSettings& s) {
    std::optional<Format> to = s.to;
    if (!to && !s.output.empty()) to = formatByExtension(s.output);
    if (!to)
        complain("", 0,
                 "cannot tell the output format: give --to, or -o with a .bin, .hex or "
                 ".mot name");
    return to;
}

std::optional<Format> outputFormat(const std::optional<Format>& to, const std::string& path) {
    if (to) return to;
    const std::optional<Format> byName = formatByExtension(path);
    if (byName && formatInfo(*byName).writable) return byName;
    usageError(path, "cannot tell the output format: give --to, or a .bin, .hex or .mot name");
    return std::nullopt;
}

} // namespace pelrec::cli
