// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Kaiser's formulas for a windowed-sinc design that reaches a stopband
// attenuation A (dB) within a transition width: the tap count and beta, as
// scipy.signal.kaiserord computes them, the count then made odd (the
// designers need a centre tap).
#pragma once

#include <cstdint>
#include <optional>

namespace quenzel::cli {

struct KaiserOrder {
    int32_t taps;
    double beta;
};

// beta = 0.1102 (A - 8.7) above 50 dB, 0.5842 (A - 21)^0.4 + 0.07886 (A - 21)
// from 21 to 50 dB, 0 below.
double KaiserBetaFor(double attenuationDb);

// N = ceil((A - 7.95) / (2.285 pi w) + 1), w = dF / (Fs / 2), then odd.
// Nothing for A < 8 dB, where the formula does not hold, for a width
// outside (0, 1], or for a count beyond int32.
std::optional<KaiserOrder> KaiserOrderFor(double attenuationDb, double transitionHz,
                                          double sampleRate);

}  // namespace quenzel::cli
