// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Compiled with -mavx2 -mno-fma (tests/CMakeLists.txt).
#include "wide_code_on_avx2.h"

#include "cpu/cpu_features.h"
#include "fft/fft_avx512_ops.h"
#include "fft/fft_kernels_impl.h"
#include "filter/avx512_vector.h"
#include "filter/convolve_simd.h"

namespace quenzel::testing {

// Instantiates the library's kernel and FFT templates with the AVX-512 vector types and offers
// them through plain functions. No arithmetic is done here, so a test of these functions tests the
// templates themselves. The FFT wrappers exist because the FftKernels table takes function
// pointers of fixed signatures.
void ConvolveAvx512CodeOnAvx2(const float* h, int32_t N, int32_t C, const float* history,
                              const float* x, std::size_t S, float* y) {
    ConvolveBlock<Avx512Vector>(h, N, C, history, x, S, y);
}

namespace {

void Pass(const float* xr, const float* xi, float* yr, float* yi, std::size_t n, std::size_t s,
          const float* wr, const float* wi, const float* wideR, const float* wideI) {
    fft::impl::Pass<fft::Avx512Ops>(xr, xi, yr, yi, n, s, wr, wi, wideR, wideI);
}

void MultiplyAccumulate(float* accR, float* accI, const float* xr, const float* xi, const float* hr,
                        const float* hi, std::size_t n) {
    fft::impl::MultiplyAccumulate<fft::Avx512Ops>(accR, accI, xr, xi, hr, hi, n);
}

void DirectHead(const float* window, const float* reversed, std::size_t taps, float* out,
                std::size_t count) {
    fft::impl::DirectHead<fft::Avx512Ops>(window, reversed, taps, out, count);
}

// The entries go by position: name, CPU check, then the three routines. The check asks for AVX2,
// the level this file is built for, although the routines are the AVX-512 ones.
constexpr fft::FftKernels WideOnAvx2 = {"avx512_code_on_avx2", cpu::HasAvx2, Pass,
                                        MultiplyAccumulate, DirectHead};

}  // namespace

const fft::FftKernels& FftAvx512CodeOnAvx2() {
    return WideOnAvx2;
}

}  // namespace quenzel::testing
