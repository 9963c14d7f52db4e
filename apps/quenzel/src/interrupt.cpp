/*
 * Catches SIGINT and SIGTERM and ends the run in one of two ways. Normally the handler just
 * records the signal, for code that polls interruptSignal and throws Interrupted; while an
 * ExitOnInterrupt guard lives, the handler ends the process itself.
 */
#include "interrupt.h"

#include <unistd.h>

namespace quenzel::cli {

volatile std::sig_atomic_t interruptSignal = 0;

namespace {

volatile std::sig_atomic_t exitAtOnce = 0;

extern "C" void OnInterrupt(int signal) {
    interruptSignal = signal;
    if (exitAtOnce == 0) return;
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
    // The empty braces clear sa_flags, so SA_RESTART is off and a blocking call can return early
    // with EINTR.
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Guards may nest: the one that finds the flag clear owns it, and an inner one leaves it set when
// destroyed.
ExitOnInterrupt::ExitOnInterrupt(bool checkFirst) : outer_(exitAtOnce == 0) {
    // Throws before the flag is set, because a constructor that throws gets no destructor call to
    // clear it.
    if (checkFirst && interruptSignal != 0) throw Interrupted();
    exitAtOnce = 1;
}

ExitOnInterrupt::~ExitOnInterrupt() {
    if (outer_) exitAtOnce = 0;
}

Failure Interrupted() {
    const bool terminated = interruptSignal == SIGTERM;
    return Failure(terminated ? ExitTerminated : ExitInterrupted,
                   terminated ? "terminated" : "interrupted");
}

}  // namespace quenzel::cli
