// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The AVX2 kernel: eight lanes per vector. This file alone is compiled with
// -mavx2 (never -mfma); it runs only where the CPU reports AVX2.
#include "filter/convolve_avx2.h"

#include <immintrin.h>

#include "filter/convolve_simd.h"

namespace quenzel {

namespace {

struct Avx2Vector {
    using Vec = __m256;
    static constexpr std::ptrdiff_t Lanes = 8;
    static constexpr bool BroadcastIsOneLoad = true;
    static Vec Zero() { return _mm256_setzero_ps(); }
    static Vec Load(const float* p) { return _mm256_loadu_ps(p); }
    static Vec Broadcast(const float* p) { return _mm256_broadcast_ss(p); }
    static Vec Mul(Vec a, Vec b) { return _mm256_mul_ps(a, b); }
    static Vec Add(Vec a, Vec b) { return _mm256_add_ps(a, b); }
    static Vec InRegister(Vec v) {
        __asm__("" : "+x"(v));
        return v;
    }
    static void Store(float* p, Vec v) { _mm256_storeu_ps(p, v); }
};

}  // namespace

void ConvolveAvx2(const float* h, int32_t N, int32_t C, const float* history, const float* x,
                  std::size_t S, float* y) {
    ConvolveBlock<Avx2Vector>(h, N, C, history, x, S, y);
}

}  // namespace quenzel
