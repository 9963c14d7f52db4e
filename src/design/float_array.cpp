// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "design/float_array.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace quenzel {

namespace {

// The one place the library asks for memory, and the one place it gives it
// back. Zeroed, which every caller wants anyway. The C allocator reports
// failure with a null pointer; operator new, even its nothrow form, would
// bring the C++ runtime's exception machinery into the library, and with it
// a reserve pool a Windows DLL allocates at every load and never frees.
float* AllocateFloats(std::size_t n) noexcept {
    if (n == 0 || n > SIZE_MAX / sizeof(float)) return nullptr;
    return static_cast<float*>(std::calloc(n, sizeof(float)));
}

void ReleaseFloats(float* p) noexcept {
    std::free(p);
}

}  // namespace

FloatArray FloatArray::Zeros(std::size_t n) noexcept {
    FloatArray a;
    a.data_ = AllocateFloats(n);
    a.size_ = a.data_ != nullptr ? n : 0;
    return a;
}

FloatArray FloatArray::CopyOf(const float* values, std::size_t n) noexcept {
    FloatArray a = Zeros(n);
    if (!a.empty()) std::memcpy(a.data_, values, n * sizeof(float));
    return a;
}

FloatArray& FloatArray::operator=(FloatArray&& other) noexcept {
    if (this != &other) {
        ReleaseFloats(data_);
        data_ = other.data_;
        size_ = other.size_;
        other.data_ = nullptr;
        other.size_ = 0;
    }
    return *this;
}

FloatArray::~FloatArray() {
    ReleaseFloats(data_);
}

}  // namespace quenzel
