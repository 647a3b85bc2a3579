// SPDX-License-Identifier: MIT
// Both record readers and the guess on any bytes. A reader told to report
// damage reads exactly what it reads without (the command's check and the
// exports see one file alike), reports lines in order, and the guess of a
// text format is one its reader then finds records in.
#include "formats/guess.h"
#include "formats/intelhex.h"
#include "formats/srecord.h"
#include "harness.h"

#include <fcntl.h>

#include <string>
#include <string_view>
#include <vector>

using namespace pelrec;
using namespace pelrec::fuzzing;

namespace {

// Hears the lines a reader finds damaged, and requires them in order.
class Lines : public Diagnostics {
  public:
    void report(const Diagnostic& diagnostic) override {
        require(isDamage(diagnostic.kind) && diagnostic.severity == Severity::Warning,
                "a reader told more than damage");
        require(diagnostic.line >= 1 && diagnostic.line >= last_, "damage told out of order");
        last_ = diagnostic.line;
    }

  private:
    std::size_t last_ = 0;
};

std::string describe(const IntelRecord& r) {
    std::string text = std::to_string(r.line) + ' ' + std::to_string(r.type) + ' ' +
                       std::to_string(r.start) + ' ' + std::to_string(r.count);
    for (int i = 0; i < r.pairs; ++i) text += ' ' + std::to_string(r.dataByte(i));
    return text;
}

std::string describe(const SRecord& r) {
    std::string text = std::to_string(r.line) + ' ' + r.code + ' ' + std::to_string(r.count) +
                       (r.addressed ? ' ' + std::to_string(r.address) : std::string());
    for (int i = 0; i < r.pairs; ++i) text += ' ' + std::to_string(r.dataByte(i));
    return text;
}

// Every record the reader delivers from the file, as text.
template <class Reader>
std::vector<std::string> recordsOf(const char* path, InputMode mode, std::size_t size,
                                   Diagnostics* sink) {
    InFile in(FileDescriptor(::open(path, O_RDONLY | O_CLOEXEC)), mode, size);
    Reader reader(in, typename Reader::Decoder(), sink);
    typename Reader::Record record{};
    std::vector<std::string> records;
    while (reader.next(record)) records.push_back(describe(record));
    require(!reader.failed(), "a reader failed on a file it could read");
    return records;
}

template <class Reader>
std::size_t checkReader(const char* path, InputMode mode, std::size_t size) {
    Lines lines;
    const std::vector<std::string> told = recordsOf<Reader>(path, mode, size, &lines);
    require(told == recordsOf<Reader>(path, mode, size, nullptr),
            "a reader read otherwise when it told of damage");
    return told.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<Format> guess = textFormatOf(bytes, true).format;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    require(bytes.substr(0, 3) == kByteOrderMark ||
                textFormatOf(std::string(kByteOrderMark) + std::string(bytes), true).format ==
                    guess,
            "a byte-order mark changed the guess");
    require(textFormatOf(std::string(bytes) + "\n", false).format == guess,
            "the guess of a whole input and of its head differ");

    std::size_t intel = 0, motorola = 0;
    Scratch::get().run(
        [&](const char* in, const char*) {
            intel = checkReader<IntelReader>(in, InputMode::Text, size);
            motorola = checkReader<SRecordReader>(in, InputMode::Binary, size);
            return 0;
        },
        data, size);
    // Text mode drops CRs and ends at a Ctrl-Z, and a reader takes a byte-order
    // mark for part of the first line; the guess reads lines as they stand, past
    // the mark.
    const bool plain = bytes.find_first_of("\r\x1A") == std::string_view::npos &&
                       bytes.substr(0, 3) != kByteOrderMark;
    if (plain) {
        require(guess != Format::Intel || intel > 0, "guessed Intel HEX, read no record");
        require(guess != Format::Motorola || motorola > 0, "guessed S-records, read no record");
    }
    return 0;
}
