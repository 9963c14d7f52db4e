// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The plain scalar loop. Every faster kernel must match it bit for bit.
#pragma once

#include "filter/convolve_kernel.h"

namespace quenzel {

void ConvolveReference(const float* h, int32_t N, int32_t C, const float* history, const float* x,
                       std::size_t S, float* y);

}  // namespace quenzel
