// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The library's own sine and cosine, so that a design is the same bits on
// every target: plain IEEE double and integer arithmetic, no platform maths
// library, no fused multiply-add.
#pragma once

#include <cstdint>

namespace quenzel {

// sin x and cos x correctly rounded (to nearest) for every finite float;
// NaN for infinities and NaN. docs/testing.md gives the exhaustive check.
float Sine(float x);
float Cosine(float x);

// sin x and cos x in double, within a few ulps while |x| < 2^20·π/2.
struct SineCosine {
    double sine;
    double cosine;
};
SineCosine SineCosineOf(double x);

// sin and cos of the angle 2π·k/n (0 < n < 2^61), from the exact fraction k/n: the
// twiddles of a transform, within an ulp or so.
SineCosine SineCosineOfTurn(uint64_t k, uint64_t n);

}  // namespace quenzel
