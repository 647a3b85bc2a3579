// SPDX-License-Identifier: MIT
// What both sides of replacing an output share.
#include "cli/replace.h"

#include "cli/tempfiles.h"

#include <atomic>
#include <utility>

namespace pelrec {
namespace {

// A slot is a path or null.
constexpr std::size_t kSlots = Replacements::kMaxPending + 16;
// Each slot is a registered temporary path or null; they are atomic because the Windows console
// handler reads them from a thread of its own while the command runs.
std::atomic<const char*> gTempFiles[kSlots];

} // namespace

// Claims the first empty slot by compare-exchange, so two registrations never share one; false
// once every slot is taken.
bool watchTempFile(const char* path) {
    for (std::atomic<const char*>& slot : gTempFiles) {
        const char* none = nullptr;
        if (slot.compare_exchange_strong(none, path)) return true;
    }
    return false;
}

// Clears only a slot holding this very pointer, compared by address rather than text; a path never
// watched changes nothing.
void unwatchTempFile(const char* path) {
    for (std::atomic<const char*>& slot : gTempFiles) {
        const char* mine = path;
        if (slot.compare_exchange_strong(mine, nullptr)) return;
    }
}

void forEachTempFile(void (*remove)(const char* path)) noexcept {
    for (std::atomic<const char*>& slot : gTempFiles)
        if (const char* path = slot.load()) remove(path);
}

Replacement::Replacement(Replacement&& other) noexcept
    : target_(std::move(other.target_)), label_(std::move(other.label_)),
      folder_(std::move(other.folder_)), temp_(std::move(other.temp_)),
      tempPath_(std::move(other.tempPath_)), tempName_(std::move(other.tempName_)) {}

// A temporary file not yet put in place is removed and unwatched when its Replacement goes.
Replacement::~Replacement() {
    drop();
}

} // namespace pelrec
