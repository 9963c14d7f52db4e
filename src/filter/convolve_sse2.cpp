// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The SSE2 kernel: four lanes per vector, for every x86-64 CPU.
#include "filter/convolve_sse2.h"

#include <emmintrin.h>

#include "filter/convolve_simd.h"

namespace quenzel {

namespace {

struct Sse2Vector {
    using Vec = __m128;
    static constexpr std::ptrdiff_t Lanes = 4;
    static constexpr bool BroadcastIsOneLoad = false;
    static Vec Zero() { return _mm_setzero_ps(); }
    static Vec Load(const float* p) { return _mm_loadu_ps(p); }
    static Vec Broadcast(const float* p) { return _mm_load1_ps(p); }
    static Vec Mul(Vec a, Vec b) { return _mm_mul_ps(a, b); }
    // The accumulator stays the first operand: with two NaNs the result is
    // the first one's, as in the plain loop's sum = sum + product, and the
    // compiler would otherwise be free to swap them (addps commutes for
    // everything else).
    static Vec Add(Vec a, Vec b) {
        __asm__("addps %1, %0" : "+x"(a) : "x"(b));
        return a;
    }
    static Vec InRegister(Vec v) { return v; }
    static void Store(float* p, Vec v) { _mm_storeu_ps(p, v); }
};

}  // namespace

void ConvolveSse2(const float* h, int32_t N, int32_t C, const float* history, const float* x,
                  std::size_t S, float* y) {
    ConvolveBlock<Sse2Vector>(h, N, C, history, x, S, y);
}

}  // namespace quenzel
