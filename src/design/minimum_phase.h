// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The minimum-phase filter of the same magnitude response as a kernel, by
// the homomorphic method as scipy.signal.minimum_phase applies it to |H|²
// (the kernel convolved with itself): fold the real cepstrum of log|H| onto
// its causal half and exponentiate. Design work, never on an audio thread: it allocates
// working storage of about 32 × fft size bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quenzel {

enum class MinimumPhaseResult { Ok, BadTaps, NoMemory };

// The transform length for `count` taps: the power of two at least 64 × count,
// so that the cepstrum's aliasing stays near the float taps' own rounding.
std::size_t MinimumPhaseFftSize(int32_t count) noexcept;

// Writes `count` taps to `out` (which may be `taps`) whose magnitude response
// is that of `taps` and whose energy comes first. BadTaps when a tap is not
// finite or every frequency of the response is zero.
MinimumPhaseResult DesignMinimumPhase(const float* taps, int32_t count, float* out) noexcept;

}  // namespace quenzel
