// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The SSE2 kernel, for every x86-64 CPU.
#pragma once

#include "filter/convolve_kernel.h"

namespace quenzel {

void ConvolveSse2(const float* h, int32_t N, int32_t C, const float* history, const float* x,
                  std::size_t S, float* y);

}  // namespace quenzel
