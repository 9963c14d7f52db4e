// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "common/input_ring.h"

#include <algorithm>
#include <new>

namespace quenzel::plugin {

// Stores frame n of an interleaved stream at index n % frames_, so a new frame replaces the one a
// full capacity older. Write stores the samples and then advances written_, the running total
// against which Copy checks its range. The capacity must not be zero, and a failed allocation
// leaves samples_ null, so empty() has to be checked before use.
InputRing::InputRing(std::size_t frames, std::size_t channels) noexcept
    : samples_(new (std::nothrow) float[frames * channels]()),
      frames_(frames),
      channels_(channels) {}

void InputRing::Write(const float* frames, std::size_t count) noexcept {
    const int64_t w = written_.load(std::memory_order_relaxed);
    const std::size_t C = channels_;
    // A block longer than the ring keeps only its tail: with capacity 8, count 10 and w = 5, skip
    // is 2 and writing starts at index 7, then wraps to 0.
    const std::size_t skip = count > frames_ ? count - frames_ : 0;
    // One division for the block, not one per frame.
    std::size_t at = static_cast<std::size_t>(w + static_cast<int64_t>(skip)) % frames_;
    for (std::size_t f = skip; f < count; ++f) {
        float* to = samples_.get() + at * C;
        for (std::size_t c = 0; c < C; ++c)
            std::atomic_ref<float>(to[c]).store(frames[f * C + c], std::memory_order_relaxed);
        if (++at == frames_) at = 0;
    }
    written_.store(w + static_cast<int64_t>(count), std::memory_order_release);
}

bool InputRing::Copy(int64_t start, std::size_t count, float* out) const noexcept {
    const int64_t end = start + static_cast<int64_t>(count);
    const auto keep = static_cast<int64_t>(frames_);
    // Frames before 0 take no room in the ring, so they do not count against the capacity: start
    // -3 and count 5 give three silent frames, then frames 0 and 1.
    const int64_t oldest = std::max<int64_t>(start, 0);
    if (end > written() || written() - oldest > keep) return false;
    const std::size_t C = channels_;
    int64_t f = start;
    for (; f < std::min<int64_t>(end, 0); ++f)
        std::fill_n(out + static_cast<std::size_t>(f - start) * C, C, 0.0f);
    std::size_t at = f < end ? static_cast<std::size_t>(f) % frames_ : 0;
    for (; f < end; ++f) {
        float* to = out + static_cast<std::size_t>(f - start) * C;
        float* from = samples_.get() + at * C;
        for (std::size_t c = 0; c < C; ++c)
            to[c] = std::atomic_ref<float>(from[c]).load(std::memory_order_relaxed);
        if (++at == frames_) at = 0;
    }
    // The writer may have overwritten the oldest frames while they were read.
    std::atomic_thread_fence(std::memory_order_acquire);
    return written() - oldest <= keep;
}

void InputRing::Clear() noexcept {
    StartAt(0);
}

// With the samples zeroed, the kept frames before `frame` read as silence.
void InputRing::StartAt(int64_t frame) noexcept {
    std::fill(samples_.get(), samples_.get() + frames_ * channels_, 0.0f);
    written_.store(frame, std::memory_order_release);
}

}  // namespace quenzel::plugin
