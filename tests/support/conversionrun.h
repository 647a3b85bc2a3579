// SPDX-License-Identifier: MIT
// A conversion of the internal layer run straight into a file, in the modes
// its export uses: what it writes, a failed one as far as it got. An export
// that fails throws that away with its new file; this shows what the
// conversion itself did before it stopped.
#ifndef PELREC_TESTS_CONVERSIONRUN_H
#define PELREC_TESTS_CONVERSIONRUN_H

#include "formats/recordreader.h"
#include "library/convert.h"
#include "platform/files.h"
#include "tempdir.h"
#include "wholefiles.h"

#include <string>

namespace pelrec::testing {

// make(out) makes the conversion writing to out.
template <class Conversion, class Make>
std::string writtenByConversion(const std::string& input, const Make& make) {
    TempDir dir;
    const std::string in = dir / "in", out = dir / "out";
    writeFile(in, input);
    {
        InFile source(openForReading(in.c_str()), readMode(Conversion::kFrom), input.size());
        OutFile sink(openForWriting(out.c_str()), writeMode(Conversion::kTo));
        Conversion conversion = make(sink);
        typename Conversion::Reader reader(source);
        readInto(reader, conversion);
    }
    return readFile(out);
}

} // namespace pelrec::testing

#endif
