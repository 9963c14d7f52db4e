// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// One step of a stream: a block filtered with a kernel, the history carried
// on. Everything it needs comes in as arguments; it owns nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filter/convolve_kernel.h"

namespace quenzel {

// The history of a stream: the N·C input samples just before the next block,
// oldest first, at `window`. The window moves forward through `storage` as
// blocks arrive: a block shorter than the history is appended behind the
// window instead of the whole history being moved, and a longer one leaves
// its last N·C samples in a free stretch of the storage. Only when the
// window reaches the end of the storage is it moved back to the start.
struct MovingHistory {
    float* storage;
    std::size_t capacity;  // at least HistoryStorageFactor × N·C samples
    float* window;         // inside storage; N·C samples
};

// Storage for a history of N·C samples must hold this many times N·C: the
// window, room to append a short block behind it, and a stretch apart from
// the window for a long block's last samples.
inline constexpr std::size_t HistoryStorageFactor = 3;

// Where the window goes after a block of S ≥ 1 samples, with those samples
// already saved behind or apart from the current window: the next block's
// history. The current window is left as it is, for the convolution to read.
float* SaveBlockInput(MovingHistory& history, std::size_t span, const float* input,
                      std::size_t S) noexcept;

// Filters S samples of `input` into `output` with the N taps h over C
// interleaved channels, and moves the history on. `output` may be `input`
// (filtered in place, straight into the block); any other overlap is not
// allowed. Allocates nothing; runs in the caller's floating-point mode.
// Inline: on short blocks a call more is a measurable part of the block.
inline void FilterBlock(ConvolveKernel convolve, const float* h, int32_t N, int32_t C,
                        MovingHistory& history, const float* input, float* output,
                        std::size_t S) noexcept {
    if (S == 0) return;
    const std::size_t span = static_cast<std::size_t>(N) * static_cast<std::size_t>(C);
    // The input goes into the history before the convolution: in place, the
    // block's inputs are gone afterwards. The kernel reads the old window,
    // which saving leaves untouched.
    float* const next = SaveBlockInput(history, span, input, S);
    convolve(h, N, C, history.window, input, S, output);
    history.window = next;
}

}  // namespace quenzel
