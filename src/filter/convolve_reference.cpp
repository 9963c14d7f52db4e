// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "filter/convolve_reference.h"

namespace quenzel {

void ConvolveReference(const float* h, int32_t N, int32_t C, const float* history, const float* x,
                       std::size_t S, float* y) {
    const std::ptrdiff_t span = std::ptrdiff_t(N) * C;
    // Last output first: output j reads x[j] and earlier only, so y may be x.
    for (std::size_t j = S; j-- > 0;) {
        float sum = 0.0f;
        for (int32_t k = 0; k < N; ++k) {
            const std::ptrdiff_t m = std::ptrdiff_t(j) - std::ptrdiff_t(k) * C;
            const float v = m >= 0 ? x[m] : history[span + m];
            const float product = h[k] * v;
            sum = sum + product;
        }
        y[j] = sum;
    }
}

}  // namespace quenzel
