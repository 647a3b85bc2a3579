// SPDX-License-Identifier: MIT
// The reader of raw binary images: the input in blocks as it is read, each at
// its offset, for the same consumers the record readers feed (recordreader.h).
#ifndef PELREC_BINARYREADER_H
#define PELREC_BINARYREADER_H

#include "platform/files.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pelrec {

struct BinaryBlock {
    std::uint64_t address;      // its first byte's offset in the input
    const unsigned char* bytes; // in the reader's buffer: valid until its next next()
    std::size_t size;
};

class BinaryReader {
  public:
    using Record = BinaryBlock;
    // Every block but the last is kBlockSize long: whole 32-byte records and
    // 64 KiB segments.

    // Holds the input to the size it had when it was opened: one that ends
    // sooner or goes on past it has failed.
    explicit BinaryReader(InFile& in);

    // The next block; false at the end of the input or once it has failed.
    bool next(BinaryBlock& block);
    // Whether the input ended before its size or went on past it. A read error
    // on the way is one of these unless it comes when the size is reached: then
    // the blocks were whole and only the input tells of it (InFile::failed).
    bool failed() const { return failed_; }

  private:
    InFile& in_;
    std::uint64_t size_;
    std::uint64_t offset_ = 0;
    std::unique_ptr<unsigned char[]>
        buffer_; // on the heap: a caller's thread may have a small stack
    bool ended_ = false;
    bool failed_ = false;
};

} // namespace pelrec

#endif
