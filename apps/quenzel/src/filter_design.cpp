/*
 * Builds filters through the engine's C interface and returns them as a FilterDesign holding
 * either a rejection or an owned filter with a copy of its taps. The functions that create a
 * filter pass the engine's answer, a handle or null with a message, through From.
 */
#include "filter_design.h"

#include "interrupt.h"

namespace quenzel::cli {

namespace {

FilterDesign From(QuenzelFilter* made, const char* message) {
    FilterDesign design;
    if (made == nullptr) {
        design.rejection = message;
        return design;
    }
    // Ownership is taken before the copy, so a failed allocation in assign still releases the
    // filter.
    design.filter.reset(made);
    const float* taps = quenzel_filter_taps(made);
    design.kernel.assign(taps, taps + quenzel_filter_tap_count(made));
    return design;
}

}  // namespace

FilterDesign DesignFilter(const FilterParameters& p) {
    const char* message = nullptr;
    // A design has no block boundary at which to stop, so while this guard lives a signal ends the
    // process at once.
    const ExitOnInterrupt designing;
    QuenzelFilter* made = quenzel_filter_new(&p, &message);
    return From(made, message);
}

FilterDesign DesignFilter(const FilterParameters& p, int32_t taps, float beta) {
    const char* message = nullptr;
    const ExitOnInterrupt designing;
    QuenzelFilter* made = quenzel_filter_new_designed(&p, taps, beta, &message);
    return From(made, message);
}

// Gain and corner frequencies are already in the linear taps, so the channel count is all the new
// filter needs besides them. The tap count stays the same.
FilterDesign MinimumPhaseOf(FilterDesign linear, int32_t channels) {
    FilterDesign design;
    std::vector<float> taps(linear.kernel.size());
    const QuenzelStatus status = quenzel_minimum_phase(linear.kernel.data(), linear.taps(), taps.data());
    if (status != QUENZEL_OK) {
        design.rejection = quenzel_status_message(status);
        return design;
    }
    const char* message = nullptr;
    QuenzelFilter* made = quenzel_filter_new_with_taps(taps.data(), linear.taps(), channels, &message);
    design = From(made, message);
    // Set after the assignment from From, which replaces the whole object.
    design.minimumPhase = design.accepted();
    return design;
}

FilterParameters LoadTimeDefaults() {
    FilterParameters p{};
    quenzel_default_parameters(&p);
    return p;
}

}  // namespace quenzel::cli
