// SPDX-License-Identifier: MIT
#include "cli/tempfiles.h"

#include <atomic>
#include <cstddef>

#ifdef _WIN32
#include "platform/system_windows.h"
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace pelrec {
namespace {

// A slot is a path or null.
constexpr std::size_t kSlots = Replacements::kMaxPending + 16;
std::atomic<const char*> gTempFiles[kSlots];

#ifdef _WIN32

void removeFile(const char* path) {
    deleteNamed(path);
}

// Runs on a thread of its own; the command then ends as it would have.
BOOL WINAPI removeTempFilesAndEnd(DWORD) {
    removeTempFiles();
    return FALSE;
}

void catchEndingSignals() {
    static const bool caught = ::SetConsoleCtrlHandler(removeTempFilesAndEnd, TRUE) != 0;
    static_cast<void>(caught);
}

#else

void removeFile(const char* path) {
    ::unlink(path);
}

extern "C" void removeTempFilesAndEnd(int signal) {
    removeTempFiles();
    // Ends the command as the signal would have: its default action, on the
    // way out of the handler.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
}

// Once, for the signals the command has not been told to ignore.
void catchEndingSignals() {
    static const bool caught = [] {
        struct sigaction action {};
        action.sa_handler = removeTempFilesAndEnd;
        sigemptyset(&action.sa_mask);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction before {};
            if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
                ::sigaction(signal, &action, nullptr);
        }
        return true;
    }();
    static_cast<void>(caught);
}

#endif

bool watchTempFile(const char* path) {
    catchEndingSignals();
    for (std::atomic<const char*>& slot : gTempFiles) {
        const char* none = nullptr;
        if (slot.compare_exchange_strong(none, path)) return true;
    }
    return false;
}

void unwatchTempFile(const char* path) {
    for (std::atomic<const char*>& slot : gTempFiles) {
        const char* mine = path;
        if (slot.compare_exchange_strong(mine, nullptr)) return;
    }
}

} // namespace

const TempFileWatch kCommandTempFiles{watchTempFile, unwatchTempFile};

void removeTempFiles() noexcept {
    for (std::atomic<const char*>& slot : gTempFiles)
        if (const char* path = slot.load()) removeFile(path);
}

} // namespace pelrec
