// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The FFT routines on AVX2, eight lanes. Built with -mavx2 -mno-fma: every
// product and sum is rounded by itself, as on the other paths.
#include "fft/fft_avx2.h"

#include <immintrin.h>

#include "fft/fft_kernels_impl.h"

namespace quenzel::fft {

namespace {

struct Avx2Ops {
    using V = __m256;
    static constexpr std::size_t W = 8;
    static V Load(const float* p) { return _mm256_loadu_ps(p); }
    static void Store(float* p, V v) { _mm256_storeu_ps(p, v); }
    static V Set1(float v) { return _mm256_set1_ps(v); }
    static V Add(V a, V b) { return _mm256_add_ps(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_ps(a, b); }
    static V Mul(V a, V b) { return _mm256_mul_ps(a, b); }
    // Merged within each 128-bit half first, then the halves put in order.
    static void Interleave(std::size_t s, V t, V u, V& lo, V& hi) {
        V a, b;
        if (s == 1) {
            a = _mm256_unpacklo_ps(t, u);
            b = _mm256_unpackhi_ps(t, u);
        } else if (s == 2) {
            a = _mm256_castpd_ps(_mm256_unpacklo_pd(_mm256_castps_pd(t), _mm256_castps_pd(u)));
            b = _mm256_castpd_ps(_mm256_unpackhi_pd(_mm256_castps_pd(t), _mm256_castps_pd(u)));
        } else {  // s == 4
            lo = _mm256_permute2f128_ps(t, u, 0x20);
            hi = _mm256_permute2f128_ps(t, u, 0x31);
            return;
        }
        lo = _mm256_permute2f128_ps(a, b, 0x20);
        hi = _mm256_permute2f128_ps(a, b, 0x31);
    }
};

}  // namespace

void PassAvx2(const float* xr, const float* xi, float* yr, float* yi, std::size_t n, std::size_t s,
              const float* wr, const float* wi, const float* wideR, const float* wideI) {
    impl::Pass<Avx2Ops>(xr, xi, yr, yi, n, s, wr, wi, wideR, wideI);
}

void MultiplyAccumulateAvx2(float* accR, float* accI, const float* xr, const float* xi,
                            const float* hr, const float* hi, std::size_t n) {
    impl::MultiplyAccumulate<Avx2Ops>(accR, accI, xr, xi, hr, hi, n);
}

void DirectHeadAvx2(const float* window, const float* reversed, std::size_t taps, float* out,
                    std::size_t count) {
    impl::DirectHead<Avx2Ops>(window, reversed, taps, out, count);
}

}  // namespace quenzel::fft
