// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A plain double-precision complex FFT of a power-of-two length, for design
// work (the minimum-phase designer), never for filtering. The library's own,
// so that no build of it (the Windows DLL, the plugins) needs FFTW.
#pragma once

#include <complex>
#include <cstddef>

namespace quenzel {

class DoubleFft {
public:
    // A transform of n = 2^k >= 1 points. Check ok(): false when memory ran out.
    explicit DoubleFft(std::size_t n) noexcept;
    DoubleFft(const DoubleFft&) = delete;
    DoubleFft& operator=(const DoubleFft&) = delete;
    ~DoubleFft();

    bool ok() const noexcept { return n_ == 1 || twiddles_ != nullptr; }
    std::size_t size() const noexcept { return n_; }

    // In place: X[k] = Σ x[j]·e^(−2πi·jk/n), or with `inverse` the
    // conjugate transform scaled by 1/n, so that one undoes the other.
    void Transform(std::complex<double>* data, bool inverse) const noexcept;

private:
    // Blocks of this many points run all their stages at once (depth first).
    static constexpr std::size_t CachedBlock = 4096;

    // One stage's butterflies over a block of `length` points, twiddle k at
    // twiddles[k·stride]; and every stage up to `length` over such a block.
    void Butterflies(std::complex<double>* data, std::size_t length,
                     const std::complex<double>* twiddles, std::size_t stride,
                     bool inverse) const noexcept;
    void Passes(std::complex<double>* data, std::size_t length, bool inverse) const noexcept;

    std::size_t n_;
    std::complex<double>* twiddles_ = nullptr;  // e^(−2πi·k/n) for k < n/2
    // e^(−2πi·k/L) for k < L/2 at L/2 − 1 + k, for L up to CachedBlock
    std::complex<double>* blockTwiddles_ = nullptr;
};

}  // namespace quenzel
