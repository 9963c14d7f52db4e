// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The FFT routines on AArch64 Advanced SIMD, four lanes: every product and
// sum rounded by itself (-ffp-contract=off: no fmla), as on the other paths.
#include "fft/fft_neon.h"

#include <arm_neon.h>

#include "fft/fft_kernels_impl.h"

namespace quenzel::fft {

namespace {

struct NeonOps {
    using V = float32x4_t;
    static constexpr std::size_t W = 4;
    static V Load(const float* p) { return vld1q_f32(p); }
    static void Store(float* p, V v) { vst1q_f32(p, v); }
    static V Set1(float v) { return vdupq_n_f32(v); }
    static V Add(V a, V b) { return vaddq_f32(a, b); }
    static V Sub(V a, V b) { return vsubq_f32(a, b); }
    static V Mul(V a, V b) { return vmulq_f32(a, b); }
    static void Interleave(std::size_t s, V t, V u, V& lo, V& hi) {
        if (s == 1) {
            lo = vzip1q_f32(t, u);
            hi = vzip2q_f32(t, u);
        } else {  // s == 2: pairs of lanes, as 64-bit elements
            const float64x2_t a = vreinterpretq_f64_f32(t), b = vreinterpretq_f64_f32(u);
            lo = vreinterpretq_f32_f64(vzip1q_f64(a, b));
            hi = vreinterpretq_f32_f64(vzip2q_f64(a, b));
        }
    }
};

}  // namespace

void PassNeon(const float* xr, const float* xi, float* yr, float* yi, std::size_t n, std::size_t s,
              const float* wr, const float* wi, const float* wideR, const float* wideI) {
    impl::Pass<NeonOps>(xr, xi, yr, yi, n, s, wr, wi, wideR, wideI);
}

void MultiplyAccumulateNeon(float* accR, float* accI, const float* xr, const float* xi,
                            const float* hr, const float* hi, std::size_t n) {
    impl::MultiplyAccumulate<NeonOps>(accR, accI, xr, xi, hr, hi, n);
}

void DirectHeadNeon(const float* window, const float* reversed, std::size_t taps, float* out,
                    std::size_t count) {
    impl::DirectHead<NeonOps>(window, reversed, taps, out, count);
}

}  // namespace quenzel::fft
