// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The FFT routines on AArch64 Advanced SIMD (4 lanes; separate fmul and fadd) (see fft_kernels.h).
#pragma once

#include <cstddef>

namespace quenzel::fft {

void PassNeon(const float* xr, const float* xi, float* yr, float* yi, std::size_t n, std::size_t s,
              const float* wr, const float* wi, const float* wideR, const float* wideI);
void MultiplyAccumulateNeon(float* accR, float* accI, const float* xr, const float* xi,
                            const float* hr, const float* hi, std::size_t n);
void DirectHeadNeon(const float* window, const float* reversed, std::size_t taps, float* out,
                    std::size_t count);

}  // namespace quenzel::fft
