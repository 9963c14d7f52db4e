// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Real-time fast convolution: non-uniformly partitioned overlap-save with
// no added latency. The kernel's first taps (the head, up to one base
// block) are summed directly for every output; the rest is split into
// partitions whose length grows by four (64, 256, 1024, … frames), each
// length with its own transform of twice that size and a delay line of
// input spectra. A partition of length P starting at tap O >= P only needs
// inputs at least P frames old, so its outputs for the next P frames can be
// computed when P input frames have arrived, before the first is due. The
// base length does just that; every longer one starts at O >= 2P, which
// leaves P frames of slack, and its work is spread evenly over the base
// blocks of those P frames: no call does a long partition's work at once.
// The output is the same linear convolution as the direct form, frame for
// frame, for any block lengths, and the same bits however the stream is cut.
//
// Everything is allocated here; processing allocates nothing, takes no lock
// and makes no system call. The transforms are the library's own (src/fft),
// not FFTW.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quenzel {

class PartitionedFilter;

// nullptr when memory runs out. The taps are copied; maxBlock >= 1 is the
// longest block the caller means to pass (longer ones are split) and sets
// the base block: the next power of two, from 16 to 64 frames.
PartitionedFilter* CreatePartitionedFilter(const float* taps, int32_t tapCount, int32_t channels,
                                           int32_t maxBlock) noexcept;
void DestroyPartitionedFilter(PartitionedFilter* filter) noexcept;

// Filters `frames` interleaved frames, input == output allowed.
void ProcessPartitioned(PartitionedFilter& filter, const float* input, float* output,
                        std::size_t frames) noexcept;

// Silence before the next block; or the last frames of `input` (fewer than
// taps − 1: silence before them) as the frames just filtered.
void ResetPartitioned(PartitionedFilter& filter) noexcept;
void PrimePartitioned(PartitionedFilter& filter, const float* input, std::size_t frames) noexcept;

// The last taps − 1 input frames, interleaved, oldest first, into `out`.
void PartitionedHistory(const PartitionedFilter& filter, float* out) noexcept;

}  // namespace quenzel
