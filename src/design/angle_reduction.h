// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// x = quadrant·π/2 + r (modulo 2π) with |r| <= π/4: the argument reduction
// of the library's own sine and cosine, in integer and double arithmetic.
#pragma once

#include <cstdint>

#include "design/double_double.h"

namespace quenzel {

struct ReducedAngle {
    int32_t quadrant;  // 0 … 3
    DoubleDouble r;
};

// For every finite float, r to within 2^-100 of itself: x·2/π is formed
// exactly in integers against 288 bits of 2/π, so no float, however large or
// however close to a multiple of π/2, loses a digit.
ReducedAngle ReduceFloatAngle(float x);

// For a finite double, by three parts of π/2 (Cody and Waite): r to about
// one ulp while |x| < 2^20·π/2; beyond, it drifts, the same bits on every
// target; from 2^50 on, and for infinity, r is NaN. For the design work in
// double (the minimum-phase phases).
ReducedAngle ReduceDoubleAngle(double x);

// π/2 as hi + lo.
inline constexpr DoubleDouble HalfPi = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};

}  // namespace quenzel
