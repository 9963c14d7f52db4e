// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The AVX-512 kernel: may only run where the CPU reports AVX-512F and the OS
// saves the zmm state.
#pragma once

#include "filter/convolve_kernel.h"

namespace quenzel {

void ConvolveAvx512(const float* h, int32_t N, int32_t C, const float* history, const float* x,
                    std::size_t S, float* y);

}  // namespace quenzel
