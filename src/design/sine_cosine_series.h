// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// sin r and cos r for a reduced argument |r| <= π/4 (a hair more is fine), as
// their Taylor series: in double (truncated below 2^-63 of the value) and in
// double-double (below 2^-100), for the library's own sine and cosine.
#pragma once

#include "design/double_double.h"

namespace quenzel {

double SineSeries(double r);
double CosineSeries(double r);
DoubleDouble SineSeries(DoubleDouble r);
DoubleDouble CosineSeries(DoubleDouble r);

}  // namespace quenzel
