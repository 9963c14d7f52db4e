// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The AArch64 kernel (Advanced SIMD, in every AArch64 CPU).
#pragma once

#include "filter/convolve_kernel.h"

namespace quenzel {

void ConvolveNeon(const float* h, int32_t N, int32_t C, const float* history, const float* x,
                  std::size_t S, float* y);

}  // namespace quenzel
