// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// An owning array of floats that reports a failed allocation instead of
// throwing: the library is built to run with no exception machinery at all.
#pragma once

#include <cstddef>

namespace quenzel {

class FloatArray {
public:
    constexpr FloatArray() noexcept = default;
    // n zero-initialised floats; an empty array when n is 0 or memory runs out.
    static FloatArray Zeros(std::size_t n) noexcept;
    // A copy of n floats at `values`; empty when memory runs out.
    static FloatArray CopyOf(const float* values, std::size_t n) noexcept;

    FloatArray(FloatArray&& other) noexcept : data_(other.data_), size_(other.size_) {
        other.data_ = nullptr;
        other.size_ = 0;
    }
    FloatArray& operator=(FloatArray&& other) noexcept;
    FloatArray(const FloatArray&) = delete;
    FloatArray& operator=(const FloatArray&) = delete;
    ~FloatArray();

    float* data() noexcept { return data_; }
    const float* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    float& operator[](std::size_t i) noexcept { return data_[i]; }
    const float& operator[](std::size_t i) const noexcept { return data_[i]; }
    float* begin() noexcept { return data_; }
    float* end() noexcept { return data_ + size_; }
    const float* begin() const noexcept { return data_; }
    const float* end() const noexcept { return data_ + size_; }

private:
    float* data_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace quenzel
