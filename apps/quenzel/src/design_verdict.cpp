#include "design_verdict.h"

#include <cmath>

#include "design/kernel.h"
#include "state/filter_state.h"
#include "state/fp_mode.h"
#include "state/rebuild.h"
#include "state/validation.h"

namespace quenzel::cli {

namespace {

std::vector<float> Design(const FilterParameters& p) {
    switch (p.FilterType) {
    case Lowpass: return DesignLowpass(p.Gain, p.Fs, p.Fc1, p.dF, p.WindowType, KaiserBeta);
    case Highpass: return DesignHighpass(p.Gain, p.Fs, p.Fc1, p.dF, p.WindowType, KaiserBeta);
    case Bandpass:
        return DesignBandpass(p.Gain, p.Fs, p.Fc1, p.Fc2, p.dF, p.WindowType, KaiserBeta);
    default: return DesignBandstop(p.Gain, p.Fs, p.Fc1, p.Fc2, p.dF, p.WindowType, KaiserBeta);
    }
}

}  // namespace

DesignInspection InspectDesign(const FilterParameters& p) {
    // The same floating-point mode the library designs in.
    FloatingPointModeGuard fpMode;
    DesignInspection result;
    result.rejection = FirstFailedCheck(p);
    if (!result.accepted()) return result;
    // After the checks, the library refuses a kernel that scaling to Gain
    // made non-finite, as it refuses a set it cannot allocate.
    try {
        result.kernel = Design(p);
    } catch (...) {
        result.rejection = OutOfMemoryMessage;
        return result;
    }
    for (const float v : result.kernel) {
        if (!std::isfinite(v)) {
            result.rejection = UnnormalisableMessage;
            result.kernel.clear();
            break;
        }
    }
    return result;
}

}  // namespace quenzel::cli
