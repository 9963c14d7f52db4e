// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// SIGINT and SIGTERM stop a run at the next block: nothing is put in place
// and the program exits 128 + the signal's number (130, 143), as a shell
// reports a process the signal killed.
#pragma once

#include <atomic>
#include <csignal>

#include "support/errors.h"

namespace quenzel::cli {

// The signal caught, or 0: set by the handler, read by every thread of a
// run (lock-free, so the handler may set it).
extern std::atomic<int> interruptSignal;
void CatchInterrupts();

// The failure that ends an interrupted run.
Failure Interrupted();

// While one lives, SIGINT and SIGTERM end the process at once, with the same
// message and exit status: for a long call into the library that cannot stop
// at a block (a design, an FFT plan, a response), made while nothing of OUT
// exists yet. A signal that came before throws Interrupted() at once.
class ExitOnInterrupt {
public:
    // `checkFirst` false: for a callback of libsndfile's, where nothing may
    // be thrown; the caller looks at interruptSignal itself.
    explicit ExitOnInterrupt(bool checkFirst = true);
    ~ExitOnInterrupt();
    ExitOnInterrupt(const ExitOnInterrupt&) = delete;
    ExitOnInterrupt& operator=(const ExitOnInterrupt&) = delete;
};

}  // namespace quenzel::cli
