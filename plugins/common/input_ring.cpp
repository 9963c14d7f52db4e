// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "common/input_ring.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace quenzel::plugin {

InputRing::InputRing(std::size_t frames, std::size_t channels) noexcept
    : samples_(new (std::nothrow) float[frames * channels]()),
      size_(frames * channels),
      channels_(channels) {}

void InputRing::Write(const float* frames, std::size_t count) noexcept {
    const std::size_t size = size_;
    std::size_t n = count * channels_;
    if (n >= size) {
        // Only the tail survives; start the ring afresh with it.
        std::memcpy(samples_.get(), frames + (n - size), size * sizeof(float));
        next_ = 0;
        return;
    }
    const std::size_t first = std::min(n, size - next_);
    std::memcpy(samples_.get() + next_, frames, first * sizeof(float));
    std::memcpy(samples_.get(), frames + first, (n - first) * sizeof(float));
    next_ = (next_ + n) % size;
}

void InputRing::CopyLast(std::size_t count, float* out) const noexcept {
    const std::size_t size = size_;
    const std::size_t n = count * channels_;
    const std::size_t start = (next_ + size - n) % size;
    const std::size_t first = std::min(n, size - start);
    std::memcpy(out, samples_.get() + start, first * sizeof(float));
    std::memcpy(out + first, samples_.get(), (n - first) * sizeof(float));
}

void InputRing::Clear() noexcept {
    std::memset(samples_.get(), 0, size_ * sizeof(float));
    next_ = 0;
}

}  // namespace quenzel::plugin
