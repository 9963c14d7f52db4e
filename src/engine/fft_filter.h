// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Fast convolution for long kernels, offline only: overlap-save with one
// real FFT size per filter (FFTW's single-precision transforms). Each
// process call computes exactly its own outputs, the same linear
// convolution as the direct form, in segments of up to B frames, each from
// one forward transform of its inputs (with the N − 1 before it), a product
// with the kernel's spectrum and one inverse transform. Not bit-exact: the
// transforms round differently from the direct sum.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/worker_pool.h"

namespace quenzel {

class FftFilter;

// nullptr when memory runs out or the planner fails. The taps are copied.
FftFilter* CreateFftFilter(const float* taps, int32_t tapCount, int32_t channels) noexcept;
void DestroyFftFilter(FftFilter* filter) noexcept;

// Makes room for `threads` threads working at once (work buffers and a
// stage of `threads` segments per channel). False, with the filter left
// as it was, when memory runs out.
bool PrepareFftThreads(FftFilter& filter, int32_t threads) noexcept;

// Filters `frames` interleaved frames, input == output allowed. With a pool,
// its threads share the segments (at most as many as PrepareFftThreads
// allowed for).
void ProcessFft(FftFilter& filter, WorkerPool* pool, const float* input, float* output,
                std::size_t frames) noexcept;

// Silence before the next block; or the last frames of `input` (fewer than
// N − 1: silence before them) as the frames just filtered.
void ResetFft(FftFilter& filter) noexcept;
void PrimeFft(FftFilter& filter, const float* input, std::size_t frames) noexcept;

// The N − 1 frames just filtered, interleaved, oldest first: what PrimeFft
// takes to continue the stream.
void FftHistory(const FftFilter& filter, float* out) noexcept;

}  // namespace quenzel
