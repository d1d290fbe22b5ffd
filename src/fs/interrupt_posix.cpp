#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

#include "fs/interrupt.hpp"

namespace tavrik {
namespace {

constexpr int interrupts[] = {SIGINT, SIGTERM, SIGHUP};

// The handler reads only this copy of the name, which the run never frees
// while it is watched: the run's own path may be cleared or freed at any
// moment. The copy is changed only while nothing is watched.
std::filesystem::path::string_type watched_name;
int watched_folder = current_folder;  // the descriptor of the folder that holds it
std::atomic<bool> watching{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Only async-signal-safe calls: unlinkat, signal, raise. The worker threads
// block these signals (start_without_interrupts), so the handler interrupts
// the thread that changes the copy, never runs beside it.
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

}  // namespace

void remove_temporary_file_on_interrupt() {
    for (const int signal_number : interrupts) handle(signal_number);
}

void watch_temporary_file(const file_place& place) {
    watching.store(false);
    watched_name = place.from_folder();
    watched_folder = place.folder;
    watching.store(true);
}

void forget_temporary_file() { watching.store(false); }

void start_without_interrupts(const std::function<void()>& start) {
    sigset_t blocked;
    sigset_t previous;
    sigemptyset(&blocked);
    for (const int signal_number : interrupts) sigaddset(&blocked, signal_number);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    // Put back even when no thread could be had.
    struct restore {
        const sigset_t& mask;
        ~restore() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } const restored{previous};
    start();
}

}  // namespace tavrik
