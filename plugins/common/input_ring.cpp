#include "common/input_ring.h"

#include <algorithm>
#include <cstring>

namespace quenzel::plugin {

InputRing::InputRing(std::size_t frames, std::size_t channels) noexcept
    : samples_(FloatArray::Zeros(frames * channels)), channels_(channels) {}

void InputRing::Write(const float* frames, std::size_t count) noexcept {
    const std::size_t size = samples_.size();
    std::size_t n = count * channels_;
    if (n >= size) {
        // Only the tail survives; start the ring afresh with it.
        std::memcpy(samples_.data(), frames + (n - size), size * sizeof(float));
        next_ = 0;
        return;
    }
    const std::size_t first = std::min(n, size - next_);
    std::memcpy(samples_.data() + next_, frames, first * sizeof(float));
    std::memcpy(samples_.data(), frames + first, (n - first) * sizeof(float));
    next_ = (next_ + n) % size;
}

void InputRing::CopyLast(std::size_t count, float* out) const noexcept {
    const std::size_t size = samples_.size();
    const std::size_t n = count * channels_;
    const std::size_t start = (next_ + size - n) % size;
    const std::size_t first = std::min(n, size - start);
    std::memcpy(out, samples_.data() + start, first * sizeof(float));
    std::memcpy(out + first, samples_.data(), (n - first) * sizeof(float));
}

void InputRing::Clear() noexcept {
    std::memset(samples_.data(), 0, samples_.size() * sizeof(float));
    next_ = 0;
}

}  // namespace quenzel::plugin
