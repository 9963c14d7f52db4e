// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The last frames of a stream, numbered from its start, so that a kernel
// switched in mid-stream starts from the real history, however long the
// new kernel is. One thread writes; another may read a range while it does
// (each sample an atomic access, and a read that the writer overtook says so).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace quenzel::plugin {

class InputRing {
public:
    // Room for `frames` interleaved frames of `channels` samples, all silence.
    // Empty (and unusable) when memory runs out.
    InputRing(std::size_t frames, std::size_t channels) noexcept;

    bool empty() const noexcept { return samples_ == nullptr; }
    std::size_t capacity() const noexcept { return frames_; }
    // Frames written since the stream began.
    int64_t written() const noexcept { return written_.load(std::memory_order_acquire); }

    // Appends `count` interleaved frames; only the last capacity are kept.
    void Write(const float* frames, std::size_t count) noexcept;

    // Frames [start, start + count) into `out`, silence for those before the
    // stream began; false (with `out` undefined) when some are not written
    // yet or no longer kept.
    bool Copy(int64_t start, std::size_t count, float* out) const noexcept;

    // Silence again: a new stream, frame 0 next.
    void Clear() noexcept;
    // Silence, with `frame` next: a record that starts in mid-stream.
    void StartAt(int64_t frame) noexcept;

private:
    std::unique_ptr<float[]> samples_;
    std::size_t frames_;
    std::size_t channels_;
    std::atomic<int64_t> written_{0};
};

}  // namespace quenzel::plugin
