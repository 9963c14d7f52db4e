// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// quenzel_minimum_phase: the engine's C face of the minimum-phase designer.
#include "design/minimum_phase.h"
#include "quenzel_engine.h"
#include "state/fp_mode.h"

extern "C" QuenzelStatus quenzel_minimum_phase(const float* taps, int32_t count,
                                               float* out) noexcept {
    // Pointers are checked before the count, so a null pointer with a bad count reports
    // QUENZEL_BAD_ARGUMENT.
    if (taps == nullptr || out == nullptr) return QUENZEL_BAD_ARGUMENT;
    if (count < 1 || count > QUENZEL_MAX_MINIMUM_PHASE_TAPS) return QUENZEL_BAD_TAPS;
    // Lives until the function returns, so it spans the whole design; rejected arguments return
    // before it is made.
    quenzel::FloatingPointModeGuard fpMode;
    switch (quenzel::DesignMinimumPhase(taps, count, out)) {
    case quenzel::MinimumPhaseResult::Ok: return QUENZEL_OK;
    case quenzel::MinimumPhaseResult::BadTaps: return QUENZEL_BAD_TAPS;
    // Leaves the switch for the return below, which also ends the function for any unlisted value.
    case quenzel::MinimumPhaseResult::NoMemory: break;
    }
    return QUENZEL_NO_MEMORY;
}
