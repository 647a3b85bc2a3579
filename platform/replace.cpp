// SPDX-License-Identifier: MIT
// What both sides of replacing an output share.
#include "platform/replace.h"

#include <utility>

namespace pelrec {

Replacement::Replacement(Replacement&& other) noexcept
    : target_(std::move(other.target_)), label_(std::move(other.label_)),
      folder_(std::move(other.folder_)), temp_(std::move(other.temp_)),
      tempPath_(std::move(other.tempPath_)), tempName_(std::move(other.tempName_)),
      watch_(other.watch_) {}

Replacement::~Replacement() {
    drop();
}

void Replacement::unwatch() {
    if (watch_ != nullptr && tempPath_) watch_->unwatch(tempPath_.get());
}

} // namespace pelrec
