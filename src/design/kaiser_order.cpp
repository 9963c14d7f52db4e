// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "design/kaiser_order.h"

#include <cmath>
#include <numbers>

namespace quenzel {

// At 21 dB or less β is 0; a NaN fails both comparisons and gives 0 too.
double KaiserBetaFor(double a) noexcept {
    if (a > 50.0) return 0.1102 * (a - 8.7);
    if (a > 21.0) return 0.5842 * std::pow(a - 21.0, 0.4) + 0.07886 * (a - 21.0);
    return 0.0;
}

QuenzelStatus KaiserOrderFor(double a, double transitionHz, double sampleRate, int32_t* tapCount,
                             double* beta) noexcept {
    // Below 8 dB the count formula gives nothing meaningful (scipy refuses it too).
    if (!(a >= QUENZEL_MIN_ATTENUATION) || !std::isfinite(a)) return QUENZEL_BAD_ATTENUATION;
    const double width = transitionHz / (0.5 * sampleRate);
    // The negated range also refuses a NaN width, such as 0 / 0 gives.
    if (!(width > 0.0 && width <= 1.0)) return QUENZEL_BAD_DF;
    const double taps = std::ceil((a - 7.95) / 2.285 / (std::numbers::pi * width) + 1.0);
    // Tested while still a double: an out-of-range cast to int32_t is undefined, and the increment
    // below needs headroom.
    if (!(taps < 2147483646.0)) return QUENZEL_TOO_LONG;
    auto n = static_cast<int32_t>(taps);
    // 60 dB over 1000 Hz at 48000 Hz: width 1/24, about 175.02 rounded up to 176, then 177 here.
    if (n % 2 == 0) ++n;
    if (tapCount != nullptr) *tapCount = n;
    if (beta != nullptr) *beta = KaiserBetaFor(a);
    return QUENZEL_OK;
}

}  // namespace quenzel
