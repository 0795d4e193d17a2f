#include "toolkit/platform/ending.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace toolkit {

namespace {

struct EndingState {
    KeepWork keep = nullptr;
    volatile std::sig_atomic_t caught = 0;
};

EndingState state;

constexpr int ending_signals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void note_ending_signal(int signal_number) { state.caught = signal_number; }

}  // namespace

void set_keep_work(KeepWork keep) { state.keep = keep; }

void keep_work() {
    if (state.keep != nullptr) state.keep();
}

void catch_ending_signals() {
    struct sigaction action = {};
    action.sa_handler = note_ending_signal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume: the backends look for the signal at their next
    // input read or within their bounded waits.
    action.sa_flags = SA_RESTART;
    for (const int signal_number : ending_signals) sigaction(signal_number, &action, nullptr);
}

int ending_signal() { return state.caught; }

void end_by_signal(int signal_number) {
    std::fflush(nullptr);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    _exit(128 + signal_number);
}

}  // namespace toolkit
