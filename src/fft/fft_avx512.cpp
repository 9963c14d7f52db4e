// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The FFT routines on AVX-512, sixteen lanes. Built with -mavx512f -mno-fma:
// every product and sum is rounded by itself, as on the other paths.
#include "fft/fft_avx512.h"

#include "fft/fft_avx512_ops.h"
#include "fft/fft_kernels_impl.h"

namespace quenzel::fft {

void PassAvx512(const float* xr, const float* xi, float* yr, float* yi, std::size_t n,
                std::size_t s, const float* wr, const float* wi, const float* wideR,
                const float* wideI) {
    impl::Pass<Avx512Ops>(xr, xi, yr, yi, n, s, wr, wi, wideR, wideI);
}

void MultiplyAccumulateAvx512(float* accR, float* accI, const float* xr, const float* xi,
                              const float* hr, const float* hi, std::size_t n) {
    impl::MultiplyAccumulate<Avx512Ops>(accR, accI, xr, xi, hr, hi, n);
}

void DirectHeadAvx512(const float* window, const float* reversed, std::size_t taps, float* out,
                      std::size_t count) {
    impl::DirectHead<Avx512Ops>(window, reversed, taps, out, count);
}

}  // namespace quenzel::fft
