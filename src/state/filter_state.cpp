#include "state/filter_state.h"

#include <cstring>
#include <new>

#include "design/kernel.h"
#include "filter/convolve.h"
#include "state/fp_mode.h"
#include "state/rebuild.h"

namespace quenzel {

constinit FilterState filterState{};

const char* const NoErrorMessage = "No Error";

FilterParameters DefaultParameters() noexcept {
    FilterParameters p{};
    p.Channels = 1;
    p.FilterType = Lowpass;
    p.WindowType = Rectangular;
    p.Fs = 44100.0f;
    p.Fc1 = 3000.0f;
    p.Fc2 = 0.0f;
    p.Gain = 1.0f;
    p.dF = 2000.0f;
    return p;
}

void InstallKernel(std::vector<float>&& kernel) noexcept {
    filterState.coefficients = std::move(kernel);
    filterState.tapCount = static_cast<int32_t>(filterState.coefficients.size());
    filterState.bypass = 0;
    const std::size_t span = static_cast<std::size_t>(filterState.tapCount) *
                             static_cast<std::size_t>(filterState.parameters.Channels);
    std::memset(filterState.history, 0, span * sizeof(float));
}

void InitialiseFilterState() noexcept {
    FloatingPointModeGuard fpMode;
    ChooseConvolveKernel();
    filterState.parameters = DefaultParameters();
    const FilterParameters& p = filterState.parameters;
    try {
        // The default set satisfies every check; it is not validated.
        InstallKernel(DesignLowpass(p.Gain, p.Fs, p.Fc1, p.dF, p.WindowType, KaiserBeta));
        filterState.lastError = NoErrorMessage;
    } catch (...) {
        // Out of memory at load: there is no kernel to filter with.
        filterState.bypass = 1;
        filterState.lastError = OutOfMemoryMessage;
    }
}

}  // namespace quenzel

using quenzel::filterState;

extern "C" void fnFiltersGetParameters(FilterParameters* parameters) noexcept {
    if (parameters == nullptr) return;
    *parameters = filterState.parameters;
}

extern "C" int32_t fnFiltersSendCommand(void) noexcept {
    return 0;
}
