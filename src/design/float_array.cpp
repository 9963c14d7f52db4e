#include "design/float_array.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace quenzel {

namespace {

// The one place the library asks for memory, and the one place it gives it
// back. Zeroed, which every caller wants anyway.
float* AllocateFloats(std::size_t n) noexcept {
    if (n == 0 || n > SIZE_MAX / sizeof(float)) return nullptr;
    return new (std::nothrow) float[n]();
}

void ReleaseFloats(float* p) noexcept {
    delete[] p;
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
