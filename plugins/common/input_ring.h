// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The last input frames of a stream, so that a kernel switched in mid-stream
// starts from the real input history, however long the new kernel is.
#pragma once

#include <cstddef>
#include <memory>

namespace quenzel::plugin {

class InputRing {
public:
    // Room for `frames` interleaved frames of `channels` samples, all silence.
    // Empty (and unusable) when memory runs out.
    InputRing(std::size_t frames, std::size_t channels) noexcept;

    bool empty() const noexcept { return samples_ == nullptr; }
    std::size_t capacity() const noexcept { return size_ / channels_; }

    // Appends `frames` interleaved frames; only the last capacity are kept.
    void Write(const float* frames, std::size_t count) noexcept;

    // The last `count` <= capacity frames written, oldest first, into `out`
    // (silence for frames from before the stream began).
    void CopyLast(std::size_t count, float* out) const noexcept;

    // Silence again: a new stream.
    void Clear() noexcept;

private:
    std::unique_ptr<float[]> samples_;
    std::size_t size_;
    std::size_t channels_;
    std::size_t next_ = 0;  // sample index the next frame goes to
};

}  // namespace quenzel::plugin
