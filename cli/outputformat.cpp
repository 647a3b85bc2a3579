// SPDX-License-Identifier: MIT
#include "cli/outputformat.h"

#include "cli/messages.h"

#include <vector>

namespace pelrec::cli {
namespace {

// "a .bin, .hex or .mot name": the first extension of each format written
// that has one (TI-TXT is named by --to alone).
std::string writtenNames() {
    // Keeps only formats that are writable and have an extension; the first extension is the text
    // before the first space, or all of it when there is no space.
    std::vector<std::string> names;
    for (const FormatInfo& info : kFormats)
        if (info.writable && !info.extensions.empty())
            names.push_back("." +
                            std::string(info.extensions.substr(0, info.extensions.find(' '))));
    std::string text = "a ";
    // The first name gets no separator, the last " or " and the rest ", ": three names give "a
    // .bin, .hex or .mot name", and one gives "a .bin name".
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return text + " name";
}

} // namespace

std::string outputName(const std::string& path, Format format) {
    if (path == "-") return path;
    // With no extension the whole path is kept, so "fw" becomes "fw." plus the format's output
    // extension, and "fw.hex" loses ".hex" first.
    const std::size_t at = extensionAt(path);
    return (at == std::string::npos ? path : path.substr(0, at)) + "." +
           formatInfo(format).outputExtension;
}

std::optional<Format> outputFormat(const std::optional<Format>& to, const std::string& path) {
    // --to wins outright, even over a name whose extension says another format.
    if (to) return to;
    const bool named = !path.empty() && path != "-";
    const std::optional<Format> byName = named ? formatByExtension(path) : std::nullopt;
    if (byName && formatInfo(*byName).writable) return byName;
    // Three refusals: no name to go by, a name whose format is only read, or a name whose
    // extension matches no format.
    if (!named)
        complain("", 0, "cannot tell the output format: give --to, or -o with " + writtenNames());
    else if (byName)
        complain(path, 0,
                 std::string(formatInfo(*byName).title) +
                     " is read, never written: give --to, or " + writtenNames());
    else
        complain(path, 0, "cannot tell the output format: give --to, or " + writtenNames());
    return std::nullopt;
}

} // namespace pelrec::cli
