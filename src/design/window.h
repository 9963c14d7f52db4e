// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Window functions and the tap-count estimate.
#pragma once

#include <cstdint>
#include <iterator>

#include "design/float_array.h"
#include "quenzel_engine.h"

namespace quenzel {

// Hamming … Kaiser: the window codes 0 … WindowCount − 1.
inline constexpr int32_t WindowCount = QUENZEL_WINDOW_COUNT;

// Transition width of each window in units of Fs / N, indexed by WindowType.
inline constexpr float TapFactor[] = {3.3f, 3.1f, 5.5f, 2.0f, 10.0f};
static_assert(std::size(TapFactor) == WindowCount, "a TapFactor for every window");
// FillWindow's switch names each window: a new one is its last case.
static_assert(Kaiser == WindowCount - 1, "FillWindow's cases end at the last window");

// TapFactor / (dF / Fs) + 0.5 in single precision: the value ComputeTapCount
// truncates. Callers that cannot trust their inputs range-check it first.
float TapCountEstimate(float Fs, float dF, int32_t WindowType);

// The estimate truncated toward zero, raised by one when even. Needs a
// WindowType of 0 … 4 and an estimate that fits an int32.
int32_t ComputeTapCount(float Fs, float dF, int32_t WindowType);

// I0(x), the zeroth-order modified Bessel function of the first kind, summed
// as a power series until a term drops below 1e-21 of the sum. Bounded time
// for every float: inf once the series overflows, NaN for a NaN.
float BesselI0(float x);

// N window values, each from its own index, as FillWindow computes them.
// Empty when N < 1 or memory runs out.
FloatArray MakeWindow(int32_t WindowType, int32_t N, float beta);

// The same N >= 1 values into the caller's storage, allocating nothing (a
// plugin's audio thread designs too). Unknown WindowType values give
// Hamming. A one-tap window is its centre value, 1.
void FillWindow(int32_t WindowType, int32_t N, float beta, float* w);

}  // namespace quenzel
