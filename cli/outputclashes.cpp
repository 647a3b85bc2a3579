// SPDX-License-Identifier: MIT
#include "cli/outputclashes.h"

#include "cli/messages.h"
#include "cli/source.h"
#include "cli/standardstreams.h"
#include "platform/replace.h"

#include <map>
#include <optional>
#include <tuple>

namespace pelrec::cli {
namespace {

// The file a name leads to, as far as one command's names can clash: a regular
// file by its number, a new one by its folder's number and its name there.
// Streams and devices, and names that lead nowhere, have none.
struct FileKey {
    FileId id;
    std::string name;    // of a new file
    int descriptor = -1; // of a stream named by it
    friend bool operator<(const FileKey& a, const FileKey& b) {
        return std::tie(a.id.device, a.id.index, a.name, a.descriptor) <
               std::tie(b.id.device, b.id.index, b.name, b.descriptor);
    }
};

std::optional<FileKey> keyOf(const std::optional<FileStatus>& status) {
    if (!status || status->kind != FileKind::Regular) return std::nullopt;
    return FileKey{status->id, {}};
}

std::optional<FileKey> inputKey(const std::string& path) {
    return keyOf(path == "-" ? statusOf(StandardStream::Input) : statusOf(path.c_str()));
}

// Where Outputs::open() would write: standard output, a file there (a stream
// or descriptor named as a file included), or a new file where the name's
// links lead.
std::optional<FileKey> outputKey(const std::string& path) {
    const std::optional<int> descriptor = path == "-" ? 1 : descriptorOf(path);
    if (descriptor) {
        const std::optional<FileStatus> status = *descriptor == 1 ? statusOf(StandardStream::Output)
                                                 : *descriptor == 2
                                                     ? statusOf(StandardStream::Error)
                                                     : statusOf(path.c_str());
        if (std::optional<FileKey> file = keyOf(status)) return file;
        return FileKey{{}, {}, *descriptor}; // written in place, one after the other
    }
    if (const std::optional<FileStatus> status = statusOf(path.c_str())) return keyOf(status);
    Failure failure;
    const std::optional<OutputTarget> target = findTarget(path, failure);
    if (!target) return std::nullopt; // told when the output is opened
    if (target->file) return keyOf(target->file);
    const std::optional<FileStatus> folder = statusOf(target->folder.c_str());
    if (!folder) return std::nullopt;
    return FileKey{folder->id, nameInFolderKey(target->name)};
}

// "s.hex", or "lane 1 of s.hex".
std::string whatOf(const PlannedOutput& output) {
    const std::string of = escaped(displayName(output.of));
    return output.lane < 0 ? of : "lane " + std::to_string(output.lane) + " of " + of;
}

std::string bothOf(const PlannedOutput& a, const PlannedOutput& b) {
    if (a.lane >= 0 && b.lane >= 0 && a.of == b.of)
        return "lane " + std::to_string(a.lane) + " and " + whatOf(b);
    return whatOf(a) + " and " + whatOf(b);
}

} // namespace

bool checkOutputs(const std::vector<std::string>& inputs,
                  const std::vector<PlannedOutput>& outputs) {
    std::map<FileKey, std::size_t> inputAt; // the first input of each file
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (const std::optional<FileKey> key = inputKey(inputs[i])) inputAt.emplace(*key, i);
    std::map<FileKey, std::size_t> outputAt;
    bool spared = true;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const PlannedOutput& output = outputs[i];
        const std::optional<FileKey> key = outputKey(output.path);
        if (!key) continue;
        const std::string name = output.path == "-" ? "standard output" : output.path;
        if (const auto input = inputAt.find(*key); input != inputAt.end()) {
            const std::string& path = inputs[input->second];
            complain(name, 0,
                     "is the output of " + whatOf(output) +
                         (path == output.of ? " and that input itself"
                                            : " and the input " + escaped(displayName(path))) +
                         "; nothing written");
            spared = false;
        } else if (const auto [other, added] = outputAt.emplace(*key, i); !added) {
            complain(name, 0,
                     "is the output of both " + bothOf(outputs[other->second], output) +
                         "; nothing written");
            spared = false;
        }
    }
    return spared;
}

} // namespace pelrec::cli
