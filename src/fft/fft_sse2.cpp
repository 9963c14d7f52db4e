// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The FFT routines on SSE2, four lanes: the x86-64 baseline.
#include "fft/fft_sse2.h"

#include <emmintrin.h>

#include "fft/fft_kernels_impl.h"

namespace quenzel::fft {

namespace {

// Supplies the shared templates of fft_kernels_impl.h with four-lane operations, and the functions
// below instantiate them under plain names. Multiply and add stay separate instructions, each
// rounding alone as in ScalarOps, which the bit-for-bit match between paths depends on. Loads and
// stores are the unaligned forms, so callers need not align their arrays.
struct Sse2Ops {
    using V = __m128;
    static constexpr std::size_t W = 4;
    static V Load(const float* p) { return _mm_loadu_ps(p); }
    static void Store(float* p, V v) { _mm_storeu_ps(p, v); }
    static V Set1(float v) { return _mm_set1_ps(v); }
    static V Add(V a, V b) { return _mm_add_ps(a, b); }
    static V Sub(V a, V b) { return _mm_sub_ps(a, b); }
    static V Mul(V a, V b) { return _mm_mul_ps(a, b); }
    // Merges t and u in runs of s values. For s = 1, lo is t0 u0 t1 u1 and hi is t2 u2 t3 u3.
    static void Interleave(std::size_t s, V t, V u, V& lo, V& hi) {
        if (s == 1) {
            lo = _mm_unpacklo_ps(t, u);
            hi = _mm_unpackhi_ps(t, u);
        } else {  // s == 2
            lo = _mm_movelh_ps(t, u);
            // movehl puts its second operand's high half first, so the swapped arguments give t2
            // t3 u2 u3.
            hi = _mm_movehl_ps(u, t);
        }
    }
};

}  // namespace

void PassSse2(const float* xr, const float* xi, float* yr, float* yi, std::size_t n, std::size_t s,
              const float* wr, const float* wi, const float* wideR, const float* wideI) {
    impl::Pass<Sse2Ops>(xr, xi, yr, yi, n, s, wr, wi, wideR, wideI);
}

void MultiplyAccumulateSse2(float* accR, float* accI, const float* xr, const float* xi,
                            const float* hr, const float* hi, std::size_t n) {
    impl::MultiplyAccumulate<Sse2Ops>(accR, accI, xr, xi, hr, hi, n);
}

void DirectHeadSse2(const float* window, const float* reversed, std::size_t taps, float* out,
                    std::size_t count) {
    impl::DirectHead<Sse2Ops>(window, reversed, taps, out, count);
}

}  // namespace quenzel::fft
