// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// One block of a stream split across a worker pool: each thread computes a
// stretch of outputs with the same kernel, so every output is the same sum
// in the same order as on one thread. For offline work only (it waits).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/worker_pool.h"
#include "filter/convolve_kernel.h"
#include "filter/filter_block.h"

namespace quenzel {

// Samples of input a stage holds beside the history, at least.
inline constexpr std::size_t ParallelChunk = std::size_t{1} << 18;

// The stage a filter of `span` = N·C history samples needs.
inline std::size_t ParallelStageSize(std::size_t span) {
    return span + (span > ParallelChunk ? span : ParallelChunk);
}

// FilterBlock over the pool's threads: the same outputs and the same
// history afterwards. `stage` holds ParallelStageSize(N·C) samples; it
// carries nothing from call to call.
void FilterBlockParallel(WorkerPool& pool, ConvolveKernel convolve, const float* h, int32_t N,
                         int32_t C, MovingHistory& history, float* stage, std::size_t stageSize,
                         const float* input, float* output, std::size_t S) noexcept;

}  // namespace quenzel
