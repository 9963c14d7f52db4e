// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The AVX-512 kernel's and FFT routines' own code, built for AVX2: each
// sixteen-lane vector becomes two eight-lane halves with the same result, so
// their exactness is tested on every CPU with AVX2, with or without AVX-512.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fft/fft_kernels.h"

namespace quenzel::testing {

void ConvolveAvx512CodeOnAvx2(const float* h, int32_t N, int32_t C, const float* history,
                              const float* x, std::size_t S, float* y);

// Runs where cpu::HasAvx2.
const fft::FftKernels& FftAvx512CodeOnAvx2();

}  // namespace quenzel::testing
