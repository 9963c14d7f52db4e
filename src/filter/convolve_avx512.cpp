// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The AVX-512 kernel: sixteen lanes per vector. This file alone is compiled
// with -mavx512f (never -mfma); it runs only where cpu::HasAvx512.
#include "filter/convolve_avx512.h"

#include "filter/avx512_vector.h"
#include "filter/convolve_simd.h"

namespace quenzel {

void ConvolveAvx512(const float* h, int32_t N, int32_t C, const float* history, const float* x,
                    std::size_t S, float* y) {
    ConvolveBlock<Avx512Vector>(h, N, C, history, x, S, y);
}

}  // namespace quenzel
