// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The scalar FFT routines (see fft_kernels.h for what each computes).
#pragma once

#include <cstddef>

namespace quenzel::fft {

void PassScalar(const float* xr, const float* xi, float* yr, float* yi, std::size_t n,
                std::size_t s, const float* wr, const float* wi, const float* wideR,
                const float* wideI);
void MultiplyAccumulateScalar(float* accR, float* accI, const float* xr, const float* xi,
                              const float* hr, const float* hi, std::size_t n);
void DirectHeadScalar(const float* window, const float* reversed, std::size_t taps, float* out,
                      std::size_t count);

}  // namespace quenzel::fft
