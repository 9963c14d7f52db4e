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
    design.filter.reset(made);
    const float* taps = quenzel_filter_taps(made);
    design.kernel.assign(taps, taps + quenzel_filter_tap_count(made));
    return design;
}

}  // namespace

FilterDesign DesignFilter(const FilterParameters& p) {
    const char* message = nullptr;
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

FilterParameters LoadTimeDefaults() {
    FilterParameters p{};
    quenzel_default_parameters(&p);
    return p;
}

}  // namespace quenzel::cli
