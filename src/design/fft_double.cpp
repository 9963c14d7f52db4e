// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "design/fft_double.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

#include "design/sine_cosine.h"

namespace quenzel {

DoubleFft::DoubleFft(std::size_t n) noexcept : n_(n) {
    if (n < 2) return;
    // The last stage's twiddles, of which a stage of length L takes every
    // (n/L)-th; and the stages of a cached block each side by side (length L
    // at offset L/2 − 1), so that their passes read in order, not across the
    // whole table. Each from its own exact fraction of a turn, by the
    // library's own sine and cosine (the same on every target): a recurrence
    // would lose digits over millions of points. k/L and k·(n/L)/n are the
    // same fraction, so both tables give one stage the same values.
    const std::size_t small = std::min(n, CachedBlock);
    twiddles_ = static_cast<std::complex<double>*>(
        std::malloc((n / 2 + small - 1) * sizeof(std::complex<double>)));
    if (twiddles_ == nullptr) return;
    for (std::size_t k = 0; k < n / 2; ++k) {
        const SineCosine w = SineCosineOfTurn(k, n);
        new (&twiddles_[k]) std::complex<double>(w.cosine, -w.sine);
    }
    blockTwiddles_ = twiddles_ + n / 2;
    for (std::size_t length = 2; length <= small; length <<= 1) {
        for (std::size_t k = 0; k < length / 2; ++k) {
            const SineCosine w = SineCosineOfTurn(k, length);
            new (&blockTwiddles_[length / 2 - 1 + k]) std::complex<double>(w.cosine, -w.sine);
        }
    }
}

DoubleFft::~DoubleFft() {
    std::free(twiddles_);
}

void DoubleFft::Butterflies(std::complex<double>* data, std::size_t length,
                            const std::complex<double>* twiddles, std::size_t stride,
                            bool inverse) const noexcept {
    const std::size_t half = length / 2;
    for (std::size_t k = 0; k < half; ++k) {
        // Written out: std::complex's operator* checks for NaN and infinity
        // on every product, at several times the cost.
        const std::complex<double> w = twiddles[k * stride];
        const double wr = w.real();
        const double wi = inverse ? -w.imag() : w.imag();
        const std::complex<double> b = data[k + half];
        const std::complex<double> odd(b.real() * wr - b.imag() * wi,
                                       b.real() * wi + b.imag() * wr);
        data[k + half] = data[k] - odd;
        data[k] += odd;
    }
}

void DoubleFft::Passes(std::complex<double>* data, std::size_t length,
                       bool inverse) const noexcept {
    // Depth first: a block small enough for the cache runs all its stages
    // before the next block is touched. The butterflies and their order
    // within each stage are those of the plain breadth-first loop.
    if (length > CachedBlock) {
        Passes(data, length / 2, inverse);
        Passes(data + length / 2, length / 2, inverse);
        Butterflies(data, length, twiddles_, n_ / length, inverse);
        return;
    }
    for (std::size_t stage = 2; stage <= length; stage <<= 1)
        for (std::size_t start = 0; start < length; start += stage)
            Butterflies(data + start, stage, blockTwiddles_ + stage / 2 - 1, 1, inverse);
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
    Passes(data, n, inverse);
    if (inverse) {
        const double scale = 1.0 / static_cast<double>(n);
        for (std::size_t i = 0; i < n; ++i) data[i] *= scale;
    }
}

}  // namespace quenzel
