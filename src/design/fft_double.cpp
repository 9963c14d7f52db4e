#include "design/fft_double.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <new>
#include <utility>

namespace quenzel {

DoubleFft::DoubleFft(std::size_t n) noexcept : n_(n) {
    if (n < 2) return;
    twiddles_ = static_cast<std::complex<double>*>(std::malloc(n / 2 * sizeof(std::complex<double>)));
    if (twiddles_ == nullptr) return;
    // Each twiddle from its own angle: a recurrence would lose digits over
    // millions of points.
    for (std::size_t j = 0; j < n / 2; ++j) {
        const double angle = -2.0 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(n);
        new (&twiddles_[j]) std::complex<double>(std::cos(angle), std::sin(angle));
    }
}

DoubleFft::~DoubleFft() { std::free(twiddles_); }

void DoubleFft::Transform(std::complex<double>* data, bool inverse) const noexcept {
    const std::size_t n = n_;
    if (n < 2) return;
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1) j ^= bit;
        j |= bit;
        if (i < j) std::swap(data[i], data[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const std::size_t half = length / 2;
        const std::size_t stride = n / length;
        for (std::size_t start = 0; start < n; start += length) {
            for (std::size_t k = 0; k < half; ++k) {
                // Written out: std::complex's operator* checks for NaN and
                // infinity on every product, at several times the cost.
                const double wr = twiddles_[k * stride].real();
                const double wi = inverse ? -twiddles_[k * stride].imag() : twiddles_[k * stride].imag();
                const std::complex<double> b = data[start + k + half];
                const std::complex<double> odd(b.real() * wr - b.imag() * wi, b.real() * wi + b.imag() * wr);
                data[start + k + half] = data[start + k] - odd;
                data[start + k] += odd;
            }
        }
    }
    if (inverse) {
        const double scale = 1.0 / static_cast<double>(n);
        for (std::size_t i = 0; i < n; ++i) data[i] *= scale;
    }
}

}  // namespace quenzel
