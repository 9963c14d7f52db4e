// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The scalar twin of the FFT routines: the reference every vector path
// must match bit for bit.
#include "fft/fft_scalar.h"

#include "fft/fft_kernels_impl.h"

namespace quenzel::fft {

namespace {

struct ScalarOps {
    using V = float;
    static constexpr std::size_t W = 1;
    static V Load(const float* p) { return *p; }
    static void Store(float* p, V v) { *p = v; }
    static V Set1(float v) { return v; }
    static V Add(V a, V b) { return a + b; }
    static V Sub(V a, V b) { return a - b; }
    static V Mul(V a, V b) { return a * b; }
    // Never reached: with one lane no stride is below the width.
    static void Interleave(std::size_t, V t, V u, V& lo, V& hi) {
        lo = t;
        hi = u;
    }
};

}  // namespace

void PassScalar(const float* xr, const float* xi, float* yr, float* yi, std::size_t n,
                std::size_t s, const float* wr, const float* wi, const float* wideR,
                const float* wideI) {
    impl::Pass<ScalarOps>(xr, xi, yr, yi, n, s, wr, wi, wideR, wideI);
}

void MultiplyAccumulateScalar(float* accR, float* accI, const float* xr, const float* xi,
                              const float* hr, const float* hi, std::size_t n) {
    impl::MultiplyAccumulate<ScalarOps>(accR, accI, xr, xi, hr, hi, n);
}

void DirectHeadScalar(const float* window, const float* reversed, std::size_t taps, float* out,
                      std::size_t count) {
    impl::DirectHead<ScalarOps>(window, reversed, taps, out, count);
}

}  // namespace quenzel::fft
