// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A single-precision real FFT of a power-of-two length N = 2n, for the
// partitioned convolver: the real input packed as n complex values, n-point
// complex Stockham passes (no bit reversal: each pass reorders as it goes),
// then the split into the half spectrum. All arithmetic is float, each
// operation rounded by itself; the passes run on the chosen FftKernels path,
// every path giving the same bits.
//
// A spectrum is n values in split form: re[k], im[k] for 1 <= k < n, with
// the two real bins packed into bin 0 (re[0] = bin 0, im[0] = bin n).
// Forward yields twice the DFT; Inverse yields N times the inverse DFT, so
// a product of spectra needs one factor of 1 / (2N) (a power of two, exact)
// to come back at unit gain.
#pragma once

#include <cstddef>

#include "design/float_array.h"
#include "fft/fft_kernels.h"

namespace quenzel::fft {

class RealFft {
public:
    // False when memory runs out. n must be a power of two, at least 2.
    bool Init(std::size_t n, const FftKernels& kernels) noexcept;

    // time: N floats; re, im: n each; work: WorkSize() floats. None overlap.
    void Forward(const float* time, float* re, float* im, float* work) const noexcept;
    void Inverse(const float* re, const float* im, float* time, float* work) const noexcept;

    std::size_t WorkSize() const noexcept { return 4 * n_; }

private:
    // The passes from x to y and back; returns where the result is.
    float* Passes(float* work, bool inverse) const noexcept;

    const FftKernels* kernels_ = nullptr;
    std::size_t n_ = 0;
    std::size_t passCount_ = 0;
    // Per pass (length L = n, n/2, …, 2): L/2 twiddles e^(−2πip/L), the
    // conjugates for the inverse, and while s = n/L is below the widest
    // vector, the same repeated s times (n/2 values each).
    FloatArray twiddles_;  // [pass][re, im, conj im][n/2]
    FloatArray wide_;      // [pass < widePasses][re, im, conj im][n/2]
    std::size_t widePasses_ = 0;
    // cos and sin of 2πk/N for the split, k < n.
    FloatArray split_;  // [cos, sin][n]
};

}  // namespace quenzel::fft
