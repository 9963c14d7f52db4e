// SIGINT and SIGTERM stop a run at the next block: nothing is put in place
// and the program exits 128 + the signal's number (130, 143), as a shell
// reports a process the signal killed.
#pragma once

#include <csignal>

#include "errors.h"

namespace quenzel::cli {

// The signal caught, or 0.
extern volatile std::sig_atomic_t interruptSignal;
void CatchInterrupts();

// The failure that ends an interrupted run.
Failure Interrupted();

}  // namespace quenzel::cli
