// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// e^x and ln x in double of the library's own (plain IEEE arithmetic, no
// platform maths library), within a few ulps, for the minimum-phase design,
// so that it is the same bits on every target.
#pragma once

namespace quenzel {

// e^x: +inf past about 709.78, 0 below about −745.13, NaN for NaN.
double Exponential(double x);

// ln x: −inf at 0, NaN below 0 and for NaN, +inf at +inf.
double NaturalLog(double x);

}  // namespace quenzel
