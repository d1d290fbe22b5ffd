#include "interrupt.hpp"

#include <atomic>
#include <csignal>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tavrik {
namespace {

using path_char = std::filesystem::path::value_type;

// A handler may use a lock-free atomic, and nothing that allocates.
std::atomic<const path_char*> watched{nullptr};
static_assert(std::atomic<const path_char*>::is_always_lock_free);

#ifdef _WIN32
// Runs in a thread of its own. The temporary file is open with
// FILE_SHARE_DELETE, so it goes once the process has ended; returning FALSE
// leaves the ending to the default handler, which exits with
// STATUS_CONTROL_C_EXIT.
BOOL WINAPI on_console_event(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        if (const path_char* path = watched.load()) DeleteFileW(path);
    }
    return FALSE;
}
#else
// Only async-signal-safe calls: unlink, signal, raise.
extern "C" void on_signal(int signal_number) {
    if (const path_char* path = watched.load()) unlink(path);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void handle(int signal_number) {
    struct sigaction previous {};
    if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
    std::signal(signal_number, on_signal);
}
#endif

}  // namespace

void remove_temporary_file_on_interrupt() {
#ifdef _WIN32
    SetConsoleCtrlHandler(on_console_event, TRUE);
#else
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) handle(signal_number);
#endif
}

void watch_temporary_file(const std::filesystem::path& path) { watched.store(path.c_str()); }

void forget_temporary_file() { watched.store(nullptr); }

}  // namespace tavrik
