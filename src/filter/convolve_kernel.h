// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The contract every block convolution kernel keeps.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quenzel {

// y[j] = sum over k = 0 … N-1, in increasing k, of h[k] · x[j - k·C], one
// float accumulator starting at +0.0f, each product and sum rounded to float.
// x[m] for m < 0 is history[N·C + m]: the history holds the N·C input samples
// just before the block, oldest first. Reads history[C … N·C-1] and x[0 … S-1],
// writes y[0 … S-1]. y may be x (the block filtered in place: outputs are
// stored last first, each after every input it needs has been read);
// otherwise it overlaps neither x nor the history.
using ConvolveKernel = void (*)(const float* h, int32_t N, int32_t C, const float* history,
                                const float* x, std::size_t S, float* y);

}  // namespace quenzel
