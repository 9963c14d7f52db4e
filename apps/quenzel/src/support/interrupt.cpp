// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "support/interrupt.h"

#include <unistd.h>

#include <atomic>

namespace quenzel::cli {

std::atomic<int> interruptSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

namespace {

// How many ExitOnInterrupt scopes are open, on every thread (files filtered
// side by side each open their own); lock-free, so the handler may read it.
std::atomic<int> exitAtOnce{0};

extern "C" void OnInterrupt(int signal) {
    interruptSignal = signal;
    if (exitAtOnce.load() == 0) return;
    // Only async-signal-safe calls here.
    static const char interrupted[] = "quenzel: error: interrupted\n";
    static const char terminated[] = "quenzel: error: terminated\n";
    if (signal == SIGTERM)
        (void)!::write(STDERR_FILENO, terminated, sizeof terminated - 1);
    else
        (void)!::write(STDERR_FILENO, interrupted, sizeof interrupted - 1);
    ::_exit(signal == SIGTERM ? ExitTerminated : ExitInterrupted);
}

}  // namespace

void CatchInterrupts() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

ExitOnInterrupt::ExitOnInterrupt(bool checkFirst) {
    if (checkFirst && interruptSignal != 0) throw Interrupted();
    exitAtOnce.fetch_add(1);
}

ExitOnInterrupt::~ExitOnInterrupt() {
    exitAtOnce.fetch_sub(1);
}

Failure Interrupted() {
    const bool terminated = interruptSignal == SIGTERM;
    return Failure(terminated ? ExitTerminated : ExitInterrupted,
                   terminated ? "terminated" : "interrupted");
}

}  // namespace quenzel::cli
