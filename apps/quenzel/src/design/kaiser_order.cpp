// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "design/kaiser_order.h"

#include <cmath>
#include <numbers>

namespace quenzel::cli {

double KaiserBetaFor(double a) {
    if (a > 50.0) return 0.1102 * (a - 8.7);
    if (a > 21.0) return 0.5842 * std::pow(a - 21.0, 0.4) + 0.07886 * (a - 21.0);
    return 0.0;
}

std::optional<KaiserOrder> KaiserOrderFor(double a, double transitionHz, double sampleRate) {
    const double width = transitionHz / (0.5 * sampleRate);
    // The comparisons are negated so that NaN, for which every comparison is false, is refused
    // too.
    if (!(a >= 8.0) || !std::isfinite(a) || !(width > 0.0 && width <= 1.0)) return std::nullopt;
    // For 60 dB, 1000 Hz and 48000 Hz, width is 1/24 and the sum about 175.02, so taps is 176 and
    // the step below makes it 177.
    const double taps = std::ceil((a - 7.95) / 2.285 / (std::numbers::pi * width) + 1.0);
    // Checked while still a double: the cast would be undefined beyond int32, and the bound leaves
    // room for the increment.
    if (!(taps < 2147483646.0)) return std::nullopt;
    auto n = static_cast<int32_t>(taps);
    if (n % 2 == 0) ++n;
    return KaiserOrder{n, KaiserBetaFor(a)};
}

}  // namespace quenzel::cli
