// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "design/minimum_phase.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <limits>

#include "design/fft_double.h"

namespace quenzel {
namespace {

struct FreeOnExit {
    void* p;
    ~FreeOnExit() { std::free(p); }
};

}  // namespace

std::size_t MinimumPhaseFftSize(int32_t count) noexcept {
    std::size_t n = 64;
    while (n < 64 * static_cast<std::size_t>(count)) n <<= 1;
    return n;
}

MinimumPhaseResult DesignMinimumPhase(const float* taps, int32_t count, float* out) noexcept {
    for (int32_t i = 0; i < count; ++i)
        if (!std::isfinite(taps[i])) return MinimumPhaseResult::BadTaps;
    const std::size_t n = MinimumPhaseFftSize(count);
    DoubleFft fft(n);
    auto* x = static_cast<std::complex<double>*>(std::malloc(n * sizeof(std::complex<double>)));
    FreeOnExit release{x};
    if (!fft.ok() || x == nullptr) return MinimumPhaseResult::NoMemory;

    for (std::size_t i = 0; i < n; ++i)
        x[i] = i < static_cast<std::size_t>(count) ? static_cast<double>(taps[i]) : 0.0;
    fft.Transform(x, false);

    // log|H| as half the log of |H|², lifted off zero by a hair of its
    // smallest non-zero value as scipy.signal.minimum_phase lifts it: a
    // linear-phase kernel has zeros on the unit circle.
    double smallest = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < n; ++i) {
        const double power = x[i].real() * x[i].real() + x[i].imag() * x[i].imag();
        x[i] = power;
        if (power > 0.0 && power < smallest) smallest = power;
    }
    if (!std::isfinite(smallest)) return MinimumPhaseResult::BadTaps;
    const double lift = 1e-7 * smallest;
    for (std::size_t i = 0; i < n; ++i) x[i] = 0.5 * std::log(x[i].real() + lift);

    // The real cepstrum, folded onto its causal half (what makes the phase
    // minimum) and cut after `count` terms as scipy cuts it for |H|²'s
    // 2 × count − 1 taps.
    fft.Transform(x, true);
    const std::size_t last = std::min(static_cast<std::size_t>(count), n / 2);
    x[0] = x[0].real();
    for (std::size_t i = 1; i < last; ++i) x[i] = 2.0 * x[i].real();
    x[last] = x[last].real();
    for (std::size_t i = last + 1; i < n; ++i) x[i] = 0.0;

    fft.Transform(x, false);
    for (std::size_t i = 0; i < n; ++i) x[i] = std::exp(x[i]);
    fft.Transform(x, true);
    for (int32_t i = 0; i < count; ++i) out[i] = static_cast<float>(x[i].real());
    return MinimumPhaseResult::Ok;
}

}  // namespace quenzel
