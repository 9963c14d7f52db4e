// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "fft/real_fft.h"

#include <cmath>

namespace quenzel::fft {

// Computes a real transform of 2n samples through an n-point complex one. Init builds the twiddle
// and split tables and must return true before any transform runs. Forward packs sample pairs into
// work, runs the passes, then separates the spectrum; Inverse recombines the spectrum first, then
// runs the same passes with conjugate twiddles. The transforms change only the caller's buffers.
bool RealFft::Init(std::size_t n, const FftKernels& kernels) noexcept {
    kernels_ = &kernels;
    n_ = n;
    passCount_ = 0;
    for (std::size_t L = n; L >= 2; L /= 2) ++passCount_;
    widePasses_ = 0;
    for (std::size_t s = 1; s < WidestLanes && s < n; s *= 2) ++widePasses_;
    const std::size_t half = n / 2;
    twiddles_ = FloatArray::Zeros(passCount_ * 3 * half);
    wide_ = FloatArray::Zeros(widePasses_ * 3 * half + 1);
    split_ = FloatArray::Zeros(2 * n);
    if (twiddles_.empty() || wide_.empty() || split_.empty()) return false;
    // Twiddles in double, each rounded once to float.
    const double pi = 3.14159265358979323846;
    std::size_t s = 1;
    for (std::size_t pass = 0; pass < passCount_; ++pass, s *= 2) {
        const std::size_t L = n / s;
        float* w = twiddles_.data() + pass * 3 * half;
        for (std::size_t p = 0; p < L / 2; ++p) {
            const double a = 2.0 * pi * static_cast<double>(p) / static_cast<double>(L);
            w[p] = static_cast<float>(std::cos(a));
            w[half + p] = static_cast<float>(-std::sin(a));
            w[2 * half + p] = -w[half + p];
        }
        // Strides below WidestLanes also get each twiddle repeated s times. With n = 8 and s = 2,
        // w0 w1 becomes w0 w0 w1 w1.
        if (pass < widePasses_) {
            float* v = wide_.data() + pass * 3 * half;
            for (std::size_t i = 0; i < half; ++i) {
                v[i] = w[i / s];
                v[half + i] = w[half + i / s];
                v[2 * half + i] = w[2 * half + i / s];
            }
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        const double a = pi * static_cast<double>(k) / static_cast<double>(n);  // 2πk / N
        split_[k] = static_cast<float>(std::cos(a));
        split_[n + k] = static_cast<float>(std::sin(a));
    }
    return true;
}

// Input must sit in the first 2n floats of work. Each pass swaps the two halves, so an odd pass
// count leaves the result in the second: n = 8 takes three passes and returns work + 2n.
float* RealFft::Passes(float* work, bool inverse) const noexcept {
    const std::size_t n = n_, half = n / 2;
    float* x = work;
    float* y = work + 2 * n;
    std::size_t s = 1;
    for (std::size_t pass = 0; pass < passCount_; ++pass, s *= 2) {
        const float* w = twiddles_.data() + pass * 3 * half;
        const float* v = wide_.data() + pass * 3 * half;
        const float* wi = inverse ? w + 2 * half : w + half;
        const float* vi = inverse ? v + 2 * half : v + half;
        const bool wide = pass < widePasses_;
        kernels_->pass(x, x + n, y, y + n, n, s, w, wi, wide ? v : nullptr, wide ? vi : nullptr);
        float* t = x;
        x = y;
        y = t;
    }
    return x;
}

void RealFft::Forward(const float* time, float* re, float* im, float* work) const noexcept {
    const std::size_t n = n_;
    for (std::size_t j = 0; j < n; ++j) {
        work[j] = time[2 * j];
        work[n + j] = time[2 * j + 1];
    }
    const float* zr = Passes(work, false);
    const float* zi = zr + n;
    // Twice the spectrum: (Z[k] + conj Z[n−k]) − i·e^(−2πik/N)·(Z[k] − conj Z[n−k]).
    re[0] = 2.0f * (zr[0] + zi[0]);
    im[0] = 2.0f * (zr[0] - zi[0]);
    const float* c = split_.data();
    const float* sn = c + n;
    for (std::size_t k = 1; k < n; ++k) {
        const float er = zr[k] + zr[n - k], ei = zi[k] - zi[n - k];
        const float dr = zr[k] - zr[n - k], di = zi[k] + zi[n - k];
        re[k] = er - sn[k] * dr + c[k] * di;
        im[k] = ei - sn[k] * di - c[k] * dr;
    }
}

void RealFft::Inverse(const float* re, const float* im, float* time, float* work) const noexcept {
    const std::size_t n = n_;
    float* zr = work;
    float* zi = work + n;
    // Z[k] = (Y[k] + conj Y[n−k]) + i·e^(2πik/N)·(Y[k] − conj Y[n−k]).
    zr[0] = re[0] + im[0];
    zi[0] = re[0] - im[0];
    const float* c = split_.data();
    const float* sn = c + n;
    for (std::size_t k = 1; k < n; ++k) {
        const float er = re[k] + re[n - k], ei = im[k] - im[n - k];
        const float dr = re[k] - re[n - k], di = im[k] + im[n - k];
        zr[k] = er - sn[k] * dr - c[k] * di;
        zi[k] = ei - sn[k] * di + c[k] * dr;
    }
    const float* xr = Passes(work, true);
    const float* xi = xr + n;
    for (std::size_t j = 0; j < n; ++j) {
        time[2 * j] = xr[j];
        time[2 * j + 1] = xi[j];
    }
}

}  // namespace quenzel::fft
