// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "common/set_filter.h"

namespace quenzel::plugin {

int32_t HostRuleTapCount(const FilterParameters& p) noexcept {
    // The host rule's estimate, operation for operation in single precision:
    // the window's factor over the relative transition width, rounded to the
    // nearest count and made odd. ranges_test holds it to the library's
    // count wherever the library gives one.
    const float r = p.dF / p.Fs;
    const float estimate = quenzel_window_tap_factor(p.WindowType) / r + 0.5f;
    if (!(estimate < static_cast<float>(MaxKernelTaps) + 1.0f)) return 0;
    const auto n = static_cast<int32_t>(estimate);
    return n % 2 == 0 ? n + 1 : n;
}

QuenzelStatus ResolveSet(QuenzelDesignRequest& request, QuenzelDesign& design) noexcept {
    const QuenzelStatus status = quenzel_resolve(&request, &design, nullptr);
    // Every other check passed before the length was judged.
    if (status != QUENZEL_TOO_LONG) return status;
    const int32_t taps = HostRuleTapCount(request.parameters);
    if (taps == 0) return status;
    request.given |= QUENZEL_GIVEN_TAP_COUNT;
    request.tap_count = taps;
    return quenzel_resolve(&request, &design, nullptr);
}

}  // namespace quenzel::plugin
