// SPDX-License-Identifier: MIT
// The library's own file objects over temporary files, for tests of its readers
// and writers.
#ifndef PELREC_TESTS_STREAMS_H
#define PELREC_TESTS_STREAMS_H

#include "formats/diagnostics.h"
#include "platform/files.h"
#include "rows.h"
#include "testfiles.h"

#include <ostream>
#include <string>
#include <vector>

namespace pelrec::testing {

// Everything `write` put into an OutFile of the given mode, once it closed.
template <class Write> std::string writtenTo(OutputMode mode, Write write) {
    TempDir dir;
    const std::string path = dir / "out";
    {
        OutFile out(openForWriting(path.c_str()), mode);
        write(out);
        EXPECT_TRUE(out.close());
    }
    return readFile(path);
}

// Everything a record writer of type Writer wrote in `write`, to a file of the
// given mode.
template <class Writer, class Write> std::string writtenBy(OutputMode mode, Write write) {
    return writtenTo(mode, [&](OutFile& out) {
        Writer writer(out);
        write(writer);
    });
}

// A row of a reader's rules: a text and the records the reader finds in it.
template <class Record> struct ReaderCase {
    const char* name;
    std::string text;
    std::vector<Record> records;
};

// Hands `read` an InFile of the given mode over the bytes.
template <class Read> void readFrom(const std::string& bytes, InputMode mode, Read read) {
    TempDir dir;
    const std::string path = dir / "in";
    writeFile(path, bytes);
    InFile in(openForReading(path.c_str()), mode, bytes.size());
    read(in);
}

// A row of a reader's damage: a text, what the reader tells of it and how many
// records it delivers all the same.
struct DamageCase {
    const char* name;
    std::string text;
    std::vector<std::string> told; // "LINE: words"
    std::size_t records;
};

// What a reader with a sink tells of an input's lines ("LINE: words", in
// order), and how many records it delivers all the same.
struct Damage {
    std::vector<std::string> told;
    std::size_t records = 0;
};

template <class Reader> Damage damageOf(const std::string& bytes, InputMode mode) {
    class Collect : public Diagnostics {
      public:
        explicit Collect(std::vector<std::string>& told) : told_(told) {}
        void report(const Diagnostic& d) override {
            EXPECT_EQ(d.severity, Severity::Warning) << "damage never stops a reading";
            EXPECT_TRUE(isDamage(d.kind));
            told_.push_back(std::to_string(d.line) + ": " + d.what);
        }

      private:
        std::vector<std::string>& told_;
    };
    Damage damage;
    Collect sink(damage.told);
    readFrom(bytes, mode, [&](InFile& in) {
        Reader reader(in, typename Reader::Decoder(), &sink);
        typename Reader::Record record{};
        while (reader.next(record)) ++damage.records;
    });
    return damage;
}

} // namespace pelrec::testing

#endif
