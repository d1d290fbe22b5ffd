#include <atomic>
#include <mutex>

#include "fs/interrupt.hpp"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace tavrik {
namespace {

// The handler reads only this copy of the name, which the run never frees
// while it is watched. The console handler runs on a thread of its own,
// alongside the run: the lock keeps it from reading the copy while the run
// changes it.
std::wstring watched_name;
std::atomic<bool> watching{false};
std::mutex watched_lock;

// The temporary file deletes itself until it is complete, so only the
// moment between keeping it and the rename needs the handler. Returning
// FALSE leaves the ending to the default handler, which exits with
// STATUS_CONTROL_C_EXIT.
BOOL WINAPI on_console_event(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        const std::lock_guard lock{watched_lock};
        if (watching.load()) DeleteFileW(watched_name.c_str());
    }
    return FALSE;
}

}  // namespace

void remove_temporary_file_on_interrupt() { SetConsoleCtrlHandler(on_console_event, TRUE); }

void watch_temporary_file(const file_place& place) {
    const std::lock_guard lock{watched_lock};
    watched_name = system_path(place.path).native();
    watching.store(true);
}

void forget_temporary_file() {
    const std::lock_guard lock{watched_lock};
    watching.store(false);
}

// The console's handler runs on a thread of its own, whatever threads the
// run starts: nothing to hold around them.
void start_without_interrupts(const std::function<void()>& start) { start(); }

}  // namespace tavrik
