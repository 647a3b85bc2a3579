// SPDX-License-Identifier: MIT
#include "formats/binaryreader.h"

#include <algorithm>

namespace pelrec {

BinaryReader::BinaryReader(InFile& in)
    : in_(in), size_(in.size()), buffer_(new unsigned char[kBlockSize]) {}

bool BinaryReader::next(BinaryBlock& block) {
    if (ended_) return false;
    char* buffer = reinterpret_cast<char*>(buffer_.get());
    if (offset_ == size_) {
        // Nor may it be longer: a file of the kernel's may report 0 and read more.
        ended_ = true;
        failed_ = in_.read(buffer, 1) != 0;
        return false;
    }
    const auto wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlockSize, size_ - offset_));
    for (std::size_t got = 0; got < wanted;) {
        const std::size_t n = in_.read(buffer + got, wanted - got);
        if (n == 0) {
            ended_ = failed_ = true; // shorter than when it was opened
            return false;
        }
        got += n;
    }
    block = {offset_, buffer_.get(), wanted};
    offset_ += wanted;
    return true;
}

} // namespace pelrec
