// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "design/filter_design.h"

#include "support/interrupt.h"

namespace quenzel::cli {

namespace {

FilterDesign From(QuenzelFilter* made, QuenzelStatus status) {
    FilterDesign design;
    if (made == nullptr) {
        design.status = status;
        design.rejection = quenzel_status_message(status);
        return design;
    }
    design.filter.reset(made);
    const float* taps = quenzel_filter_taps(made);
    design.kernel.assign(taps, taps + quenzel_filter_tap_count(made));
    return design;
}

}  // namespace

FilterDesign DesignFilter(const FilterParameters& p) {
    QuenzelStatus status = QUENZEL_OK;
    const ExitOnInterrupt designing;
    QuenzelFilter* made = quenzel_filter_create(&p, &status);
    return From(made, status);
}

FilterDesign DesignFilter(const FilterParameters& p, int32_t taps, float beta) {
    QuenzelStatus status = QUENZEL_OK;
    const ExitOnInterrupt designing;
    QuenzelFilter* made = quenzel_filter_create_designed(&p, taps, beta, &status);
    return From(made, status);
}

FilterDesign MinimumPhaseOf(FilterDesign linear, int32_t channels) {
    FilterDesign design;
    std::vector<float> taps(linear.kernel.size());
    const ExitOnInterrupt designing;
    const QuenzelStatus status =
        quenzel_minimum_phase(linear.kernel.data(), linear.taps(), taps.data());
    if (status != QUENZEL_OK) return From(nullptr, status);
    QuenzelStatus made = QUENZEL_OK;
    design =
        From(quenzel_filter_create_with_taps(taps.data(), linear.taps(), channels, &made), made);
    design.minimumPhase = design.accepted();
    return design;
}

FilterParameters LoadTimeDefaults() {
    FilterParameters p{};
    quenzel_default_parameters(&p);
    return p;
}

}  // namespace quenzel::cli
