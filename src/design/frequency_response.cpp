// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "design/frequency_response.h"

#include <cmath>

namespace quenzel {

namespace {

// Taps are taken in runs of this many: the phasors within a run come from a
// table made once per frequency, each run's own phasor from cos and sin of
// its first tap. Every phasor is then at most one product away from an exact
// cos/sin, so the sum is as accurate as the direct one for any length, at a
// fraction of its calls to cos and sin.
constexpr int32_t Run = 256;

}  // namespace

void FrequencyResponse(const float* taps, int32_t count, double fs, const double* hz, std::size_t n,
                       double* magnitude, double* phase) noexcept {
    if (hz == nullptr) return;
    const int32_t run = count < Run ? count : Run;
    double cosine[Run];
    double sine[Run];
    constexpr double TwoPi = 6.283185307179586476925286766559;
    for (std::size_t i = 0; i < n; ++i) {
        double re = 0.0;
        double im = 0.0;
        if (taps != nullptr && count > 0) {
            const double omega = TwoPi * hz[i] / fs;
            for (int32_t b = 0; b < run; ++b) {
                cosine[b] = std::cos(omega * b);
                sine[b] = -std::sin(omega * b);
            }
            for (int32_t k0 = 0; k0 < count; k0 += run) {
                const int32_t length = count - k0 < run ? count - k0 : run;
                double runRe = 0.0;
                double runIm = 0.0;
                for (int32_t b = 0; b < length; ++b) {
                    const double h = static_cast<double>(taps[k0 + b]);
                    runRe += h * cosine[b];
                    runIm += h * sine[b];
                }
                const double startRe = std::cos(omega * k0);
                const double startIm = -std::sin(omega * k0);
                re += startRe * runRe - startIm * runIm;
                im += startRe * runIm + startIm * runRe;
            }
        }
        if (magnitude != nullptr) magnitude[i] = std::hypot(re, im);
        if (phase != nullptr) phase[i] = std::atan2(im, re);
    }
}

}  // namespace quenzel
