// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The minimum-phase filter of the same magnitude response as a kernel, by
// the homomorphic method as scipy.signal.minimum_phase applies it to |H|²
// (the kernel convolved with itself): fold the real cepstrum of log|H| onto
// its causal half and exponentiate, in double precision with the library's
// own logarithm, exponential and twiddles, so that every target gives the
// same taps. Design work, never on an audio thread: it allocates working
// storage of 24 × fft size bytes (768 MiB at the longest).
#pragma once

#include <cstddef>
#include <cstdint>

namespace quenzel {

enum class MinimumPhaseResult { Ok, BadTaps, NoMemory };

// The cepstrum of a response with zeros on the unit circle (a rectangular
// or Hann window's) decays slowly, and its aliasing in an n-point transform
// moves the magnitude by more than any fixed multiple of the taps keeps
// small. So the transform starts at the power of two at least 128 × count
// (and 2^14) and doubles, up to 2^25 points, until the result's magnitude
// is within MinimumPhaseMagnitudeGap of the peak of the given kernel's on
// the transform's own grid (at least 128 points per 1/count of the band).
inline constexpr std::size_t MinimumPhaseMinFftSize = std::size_t{1} << 14;
inline constexpr std::size_t MinimumPhaseMaxFftSize = std::size_t{1} << 25;
inline constexpr double MinimumPhaseMagnitudeGap = 5e-5;
std::size_t MinimumPhaseFftSize(int32_t count) noexcept;  // the first length tried

// Writes `count` taps to `out` (which may be `taps`) whose magnitude response
// is that of `taps` and whose energy comes first. BadTaps when a tap is not
// finite or every frequency of the response is zero.
MinimumPhaseResult DesignMinimumPhase(const float* taps, int32_t count, float* out) noexcept;

// One design on a transform of `fftSize` points (a power of two above
// 2 × count), unchecked; `gap`, if not null, receives the largest
// difference of the two magnitudes on that grid over the given kernel's peak.
MinimumPhaseResult DesignMinimumPhase(const float* taps, int32_t count, float* out,
                                      std::size_t fftSize, double* gap) noexcept;

}  // namespace quenzel
