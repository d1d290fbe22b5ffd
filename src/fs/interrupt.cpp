#include "fs/interrupt.hpp"

#include <atomic>
#include <csignal>
#include <string>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <mutex>
#else
#include <pthread.h>
#include <unistd.h>
#endif

namespace tavrik {
namespace {

using path_text = std::filesystem::path::string_type;

// The handler reads only this copy of the name, which the run never frees
// while it is watched: the run's own path may be cleared or freed at any
// moment. The copy is changed only while nothing is watched.
path_text watched_name;
#ifndef _WIN32
int watched_folder = current_folder;  // the descriptor of the folder that holds it
#endif
std::atomic<bool> watching{false};
static_assert(std::atomic<bool>::is_always_lock_free);

#ifdef _WIN32
// The console handler runs on a thread of its own, alongside the run: the
// lock keeps it from reading the copy while the run changes it.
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
#else
constexpr int interrupts[] = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe calls: unlinkat, signal, raise. The worker threads
// block these signals (interrupts_blocked), so the handler interrupts the
// thread that changes the copy, never runs beside it.
extern "C" void on_signal(int signal_number) {
    if (watching.load()) unlinkat(watched_folder, watched_name.c_str(), 0);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void handle(int signal_number) {
    struct sigaction previous {};
    if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) return;
    std::signal(signal_number, on_signal);
}
#endif

void set_watched(const file_place* place) {
#ifdef _WIN32
    const std::lock_guard lock{watched_lock};
#endif
    watching.store(false);
    if (place == nullptr) return;
#ifdef _WIN32
    watched_name = system_path(place->path).native();
#else
    watched_name = place->from_folder();
    watched_folder = place->folder;
#endif
    watching.store(true);
}

}  // namespace

void remove_temporary_file_on_interrupt() {
#ifdef _WIN32
    SetConsoleCtrlHandler(on_console_event, TRUE);
#else
    for (const int signal_number : interrupts) handle(signal_number);
#endif
}

void watch_temporary_file(const file_place& place) { set_watched(&place); }

void forget_temporary_file() { set_watched(nullptr); }

#ifdef _WIN32
interrupts_blocked::interrupts_blocked() = default;
interrupts_blocked::~interrupts_blocked() = default;
#else
interrupts_blocked::interrupts_blocked() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal_number : interrupts) sigaddset(&blocked, signal_number);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
}
interrupts_blocked::~interrupts_blocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
#endif

}  // namespace tavrik
