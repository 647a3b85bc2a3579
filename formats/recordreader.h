// SPDX-License-Identifier: MIT
// The loop every reader of records runs, and the one that hands records on.
//
// A RecordReader takes its input a piece at a time (linereader.h) and gives
// each piece to its format's decoder, which makes a record of it or passes it
// over. Given a sink, the decoder also tells it of every damaged line, from the
// positions it has reached while decoding; without one (the four exports) no
// line is checked.
//
// Whatever takes records (a conversion, the command's scan) is a consumer:
// start() before the first record, take(record) for each, finish() after the
// last, each returning kOk to go on.
#ifndef PELREC_RECORDREADER_H
#define PELREC_RECORDREADER_H

#include "formats/diagnostics.h"
#include "formats/linereader.h"
#include "formats/results.h"
#include "platform/files.h"

namespace pelrec {

template <class FormatDecoder> class RecordReader {
  public:
    using Decoder = FormatDecoder;
    using Record = typename Decoder::Record;

    explicit RecordReader(InFile& in, Decoder decoder = Decoder(), Diagnostics* sink = nullptr)
        : lines_(in, sink), decoder_(decoder), sink_(sink) {}

    // The next record; false at the end of the input or after a read error. The
    // record's text lies in the reader's buffer, valid until the next call.
    bool next(Record& record) {
        LinePiece piece;
        while (lines_.next(piece))
            if (decoder_.decode(piece, record, sink_)) return true;
        return false;
    }
    bool failed() const { return lines_.failed(); }

  private:
    LineReader lines_;
    Decoder decoder_;
    Diagnostics* sink_;
};

// Hands every record the reader delivers to the consumer, in order. Stops at the
// first call that does not return kOk and returns its result; an input that
// could not be read to its end is a file error, and its consumer is not
// finished.
template <class Reader, class Consumer> Result readInto(Reader& reader, Consumer& consumer) {
    Result result = consumer.start();
    typename Reader::Record record{};
    while (result == kOk && reader.next(record)) result = consumer.take(record);
    if (result != kOk) return result;
    return reader.failed() ? kFileError : consumer.finish();
}

} // namespace pelrec

#endif
