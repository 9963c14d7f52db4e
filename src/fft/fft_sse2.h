// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The FFT routines on SSE2 (4 lanes) (see fft_kernels.h).
#pragma once

#include <cstddef>

namespace quenzel::fft {

void PassSse2(const float* xr, const float* xi, float* yr, float* yi, std::size_t n, std::size_t s,
              const float* wr, const float* wi, const float* wideR, const float* wideI);
void MultiplyAccumulateSse2(float* accR, float* accI, const float* xr, const float* xi,
                            const float* hr, const float* hi, std::size_t n);
void DirectHeadSse2(const float* window, const float* reversed, std::size_t taps, float* out,
                    std::size_t count);

}  // namespace quenzel::fft
