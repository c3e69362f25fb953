#include "jobs/UnstoppableWork.h"

#include "base/CheckedFile.h"

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

std::atomic<int> running{0};
// The signal that came while work ran, 0 when none did. Both this and `running` are read and
// set from signal handlers, so they are lock-free atomics and nothing else.
std::atomic<int> waiting{0};
// Whether the work was asked to stop, so that its job, not the end of the work, ends the program.
std::atomic<bool> stopping{false};
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

void EndNow(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    std::raise(signal);
}

} // namespace

UnstoppableWork::UnstoppableWork() {
    ++running;
}

UnstoppableWork::~UnstoppableWork() {
    if (--running == 0) {
        running.notify_all();
        if (stopping)
            return;
        // Whichever of this and the signal's handler comes last ends the program.
        if (const int signal = waiting.exchange(0); signal != 0)
            EndNow(signal);
    }
}

void EndBySignal(int signal) {
    waiting = signal;
    if (running == 0)
        if (const int waited = waiting.exchange(0); waited != 0)
            EndNow(waited);
}

void StopWorkAndEndBySignal(int signal) {
    // Set before the work is asked to stop, so that the work that ends by the request leaves the
    // program running for its job's last words.
    stopping = true;
    StopCopiesOver();
    EndBySignal(signal);
}

void EndIfWorkStopped() {
    if (!stopping)
        return;
    if (const int signal = waiting.exchange(0); signal != 0) {
        std::fflush(nullptr);
        EndNow(signal);
    }
}

void WaitForUnstoppableWork() {
    for (int now = running; now != 0; now = running)
        running.wait(now);
}

void HandleEndingSignals(void (*handler)(int signal)) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = handler;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}
