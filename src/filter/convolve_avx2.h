// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The AVX2 kernel: may only run where the CPU reports AVX2.
#pragma once

#include "filter/convolve_kernel.h"

namespace quenzel {

void ConvolveAvx2(const float* h, int32_t N, int32_t C, const float* history, const float* x,
                  std::size_t S, float* y);

}  // namespace quenzel
