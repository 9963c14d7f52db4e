// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The WebAssembly SIMD kernel: built only for wasm with -msimd128.
#pragma once

#include "filter/convolve_kernel.h"

namespace quenzel {

void ConvolveWasmSimd(const float* h, int32_t N, int32_t C, const float* history, const float* x,
                      std::size_t S, float* y);

}  // namespace quenzel
