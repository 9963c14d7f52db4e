#include "interrupt.h"

namespace quenzel::cli {

volatile std::sig_atomic_t interruptSignal = 0;

namespace {

extern "C" void OnInterrupt(int signal) {
    interruptSignal = signal;
}

}  // namespace

void CatchInterrupts() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

Failure Interrupted() {
    const bool terminated = interruptSignal == SIGTERM;
    return Failure(terminated ? ExitTerminated : ExitInterrupted,
                   terminated ? "terminated" : "interrupted");
}

}  // namespace quenzel::cli
