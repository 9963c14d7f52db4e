// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "design/fft_double.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>
#include <utility>

namespace quenzel {

DoubleFft::DoubleFft(std::size_t n) noexcept : n_(n) {
    if (n < 2) return;
    twiddles_ =
        static_cast<std::complex<double>*>(std::malloc((n - 1) * sizeof(std::complex<double>)));
    if (twiddles_ == nullptr) return;
    // Each stage's twiddles side by side (the stage of length L at offset
    // L/2 − 1), so a pass reads them in order; each from its own angle: a
    // recurrence would lose digits over millions of points.
    for (std::size_t length = 2; length <= n; length <<= 1) {
        for (std::size_t k = 0; k < length / 2; ++k) {
            const double angle =
                -2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(length);
            new (&twiddles_[length / 2 - 1 + k])
                std::complex<double>(std::cos(angle), std::sin(angle));
        }
    }
}

DoubleFft::~DoubleFft() {
    std::free(twiddles_);
}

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
        const std::complex<double>* w = twiddles_ + half - 1;
        for (std::size_t start = 0; start < n; start += length) {
            for (std::size_t k = 0; k < half; ++k) {
                // Written out: std::complex's operator* checks for NaN and
                // infinity on every product, at several times the cost.
                const double wr = w[k].real();
                const double wi = inverse ? -w[k].imag() : w[k].imag();
                const std::complex<double> b = data[start + k + half];
                const std::complex<double> odd(b.real() * wr - b.imag() * wi,
                                               b.real() * wi + b.imag() * wr);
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
