// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "design/minimum_phase.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <limits>

#include "design/exponential_log.h"
#include "design/fft_double.h"
#include "design/sine_cosine.h"

namespace quenzel {
namespace {

struct FreeOnExit {
    void* p;
    ~FreeOnExit() { std::free(p); }
};

// The minimum-phase taps, in double, in x[0 … count).
MinimumPhaseResult Homomorphic(const float* taps, std::size_t count, const DoubleFft& fft,
                               std::complex<double>* x) {
    const std::size_t n = fft.size();
    for (std::size_t i = 0; i < n; ++i) x[i] = i < count ? static_cast<double>(taps[i]) : 0.0;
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
    for (std::size_t i = 0; i < n; ++i) x[i] = 0.5 * NaturalLog(x[i].real() + lift);

    // The real cepstrum, folded onto its causal half (what makes the phase
    // minimum) and cut after `count` terms as scipy cuts it for |H|²'s
    // 2 × count − 1 taps.
    fft.Transform(x, true);
    const std::size_t last = std::min(count, n / 2);
    x[0] = x[0].real();
    for (std::size_t i = 1; i < last; ++i) x[i] = 2.0 * x[i].real();
    x[last] = x[last].real();
    for (std::size_t i = last + 1; i < n; ++i) x[i] = 0.0;

    fft.Transform(x, false);
    for (std::size_t i = 0; i < n; ++i) {
        const double magnitude = Exponential(x[i].real());
        const SineCosine phase = SineCosineOf(x[i].imag());
        x[i] = {magnitude * phase.cosine, magnitude * phase.sine};
    }
    fft.Transform(x, true);
    return MinimumPhaseResult::Ok;
}

// max over the grid of ||G| − |H|| / max |H|, both kernels in one transform:
// g + i·h, whose bins k and n − k hold G and H apart.
double MagnitudeGap(const float* h, const float* g, std::size_t count, const DoubleFft& fft,
                    std::complex<double>* x) {
    const std::size_t n = fft.size();
    for (std::size_t i = 0; i < n; ++i)
        x[i] = i < count
                   ? std::complex<double>(static_cast<double>(g[i]), static_cast<double>(h[i]))
                   : std::complex<double>(0.0, 0.0);
    fft.Transform(x, false);
    double gap = 0.0, peak = 0.0;
    for (std::size_t k = 0; k <= n / 2; ++k) {
        const std::complex<double> a = x[k], b = std::conj(x[(n - k) % n]);
        const double sumRe = a.real() + b.real(), sumIm = a.imag() + b.imag();
        const double diffRe = a.real() - b.real(), diffIm = a.imag() - b.imag();
        const double magnitudeG = 0.5 * std::sqrt(sumRe * sumRe + sumIm * sumIm);
        const double magnitudeH = 0.5 * std::sqrt(diffRe * diffRe + diffIm * diffIm);
        gap = std::max(gap, std::fabs(magnitudeG - magnitudeH));
        peak = std::max(peak, magnitudeH);
    }
    return gap / peak;
}

}  // namespace

std::size_t MinimumPhaseFftSize(int32_t count) noexcept {
    std::size_t n = MinimumPhaseMinFftSize;
    while (n < 128 * static_cast<std::size_t>(count) && n < MinimumPhaseMaxFftSize) n <<= 1;
    return n;
}

MinimumPhaseResult DesignMinimumPhase(const float* taps, int32_t count, float* out, std::size_t n,
                                      double* gap) noexcept {
    for (int32_t i = 0; i < count; ++i)
        if (!std::isfinite(taps[i])) return MinimumPhaseResult::BadTaps;
    const auto taken = static_cast<std::size_t>(count);
    DoubleFft fft(n);
    auto* x = static_cast<std::complex<double>*>(std::malloc(n * sizeof(std::complex<double>)));
    FreeOnExit releaseX{x};
    auto* g = static_cast<float*>(std::malloc(taken * sizeof(float)));
    FreeOnExit releaseG{g};
    if (!fft.ok() || x == nullptr || g == nullptr) return MinimumPhaseResult::NoMemory;
    const MinimumPhaseResult r = Homomorphic(taps, taken, fft, x);
    if (r != MinimumPhaseResult::Ok) return r;
    for (std::size_t i = 0; i < taken; ++i) g[i] = static_cast<float>(x[i].real());
    if (gap != nullptr) *gap = MagnitudeGap(taps, g, taken, fft, x);
    std::copy(g, g + taken, out);
    return MinimumPhaseResult::Ok;
}

MinimumPhaseResult DesignMinimumPhase(const float* taps, int32_t count, float* out) noexcept {
    // Each try into storage of its own, since `out` may be `taps`.
    auto* g = static_cast<float*>(std::malloc(static_cast<std::size_t>(count) * sizeof(float)));
    FreeOnExit release{g};
    if (g == nullptr) return MinimumPhaseResult::NoMemory;
    for (std::size_t n = MinimumPhaseFftSize(count);; n <<= 1) {
        double gap = 0.0;
        const MinimumPhaseResult r = DesignMinimumPhase(taps, count, g, n, &gap);
        if (r != MinimumPhaseResult::Ok) return r;
        if (gap <= MinimumPhaseMagnitudeGap || n >= MinimumPhaseMaxFftSize) break;
    }
    std::copy(g, g + count, out);
    return MinimumPhaseResult::Ok;
}

}  // namespace quenzel
