// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "design/filter_design.h"

#include "support/interrupt.h"

namespace quenzel::cli {

namespace {

// Takes ownership of made. A null pointer marks the rejection, and status is stored in that case
// alone.
FilterDesign From(QuenzelFilter* made, QuenzelStatus status) {
    FilterDesign design;
    if (made == nullptr) {
        design.status = status;
        design.rejection = quenzel_status_message(status);
        return design;
    }
    design.filter.reset(made);
    const float* taps = quenzel_filter_taps(made);
    // Copied out of the filter, so that the kernel outlasts it.
    design.kernel.assign(taps, taps + quenzel_filter_tap_count(made));
    return design;
}

}  // namespace

FilterDesign DesignFilter(const FilterParameters& p) {
    QuenzelStatus status = QUENZEL_OK;
    // Stays in scope while the library designs the kernel.
    const ExitOnInterrupt designing;
    QuenzelFilter* made = quenzel_filter_create(&p, &status);
    return From(made, status);
}

void MakeFilter(FilterDesign& design, int32_t channels) {
    QuenzelStatus status = QUENZEL_OK;
    // The kernel is left as it is even on failure; setting rejection is what makes accepted()
    // false, and SetUpFilter tests that next.
    design.filter.reset(
        quenzel_filter_create_with_taps(design.kernel.data(), design.taps(), channels, &status));
    if (design.filter == nullptr) {
        design.status = status;
        design.rejection = quenzel_status_message(status);
    }
}

FilterParameters LoadTimeDefaults() {
    FilterParameters p{};
    quenzel_default_parameters(&p);
    return p;
}

}  // namespace quenzel::cli
