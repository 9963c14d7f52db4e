// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The FFT routines on AVX-512 (16 lanes; no FMA: each product rounded by itself) (see
// fft_kernels.h).
#pragma once

#include <cstddef>

namespace quenzel::fft {

void PassAvx512(const float* xr, const float* xi, float* yr, float* yi, std::size_t n,
                std::size_t s, const float* wr, const float* wi, const float* wideR,
                const float* wideI);
void MultiplyAccumulateAvx512(float* accR, float* accI, const float* xr, const float* xi,
                              const float* hr, const float* hi, std::size_t n);
void DirectHeadAvx512(const float* window, const float* reversed, std::size_t taps, float* out,
                      std::size_t count);

}  // namespace quenzel::fft
