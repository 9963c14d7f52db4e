/*
 * Turns a parameter set into the running filter's kernel, or into an error message with bypass on.
 * The exported call fixes the floating-point mode and hands the set to SetParameters, which stores
 * it in the shared filterState and runs the checks. Only a set that passes is designed, and only
 * finite taps are installed, so a failure at any stage leaves the old kernel in place.
 */
#include <cmath>
#include <cstdint>
#include <exception>
#include <vector>

#include "design/kernel.h"
#include "design/window.h"
#include "state/filter_state.h"
#include "state/fp_mode.h"
#include "state/rebuild.h"
#include "state/validation.h"

namespace quenzel {

const char* const OutOfMemoryMessage =
    "Not enough memory to design the filter.";

namespace {

// Each check fails unless its value lies inside the accepted range, so a NaN
// fails every check it takes part in.
struct Check {
    bool (*fails)(const FilterParameters& p, float half);
    const char* message;
};

// Order decides which message is reported. With Fs = 0, half is 0 and no Fc1 fits, so the Fc1
// message comes out before the Fs check is reached. An infinite Fs passes the upper limits and is
// caught by its own check.
constexpr Check Checks[] = {
    {[](const FilterParameters& p, float half) { return !(p.Fc1 > 0.0f && p.Fc1 <= half); },
     "Wrong first corner frequency (Fc1) specified.\n\nCONDITION: 0 < Fc1 < Sampling Frequency /2"},
    // A bandpass with Fc1 = Fc2 has no passband and cannot be normalised.
    {[](const FilterParameters& p, float half) {
         // Lowpass and highpass designs never use Fc2, so whatever it holds is accepted, NaN
         // included.
         if (p.FilterType <= Highpass) return false;
         // A bandstop may have equal corners; a bandpass may not.
         const bool ordered = p.FilterType == Bandpass ? p.Fc1 < p.Fc2 : p.Fc1 <= p.Fc2;
         return !(p.Fc2 > 0.0f && p.Fc2 <= half && ordered);
     },
     "Wrong second corner frequency (Fc2) specified.\n\nCONDITION: 0 < Fc1 < Fc2 < Sampling Frequency /2"},
    {[](const FilterParameters& p, float half) { return !(p.dF >= 20.0f && p.dF <= half); },
     "Wrong frequency transition width (dF) specified.\n\nCONDITION: 20 < dF < Sampling Frequency /2"},
    {[](const FilterParameters& p, float) { return p.FilterType < Lowpass || p.FilterType > Bandstop; },
     "Wrong Filter type specified."},
    {[](const FilterParameters& p, float) { return !(p.Fs > 0.0f && std::isfinite(p.Fs)); },
     "Wrong sampling frequency (Fs) specified.\n\nCONDITION: 0 < Fs"},
    {[](const FilterParameters& p, float) { return !(p.Gain > 0.0f && std::isfinite(p.Gain)); },
     "Wrong gain specified.\n\nCONDITION: 0 < Gain"},
    {[](const FilterParameters& p, float) { return static_cast<uint32_t>(p.WindowType) > 4u; },
     "Wrong window type specified."},
    {[](const FilterParameters& p, float) { return p.Channels < 1; },
     "Wrong number of channels specified.\n\nCONDITION: 0 < Channels"},
};

// Estimates beyond this cannot fit the history even in mono; testing the
// float first keeps the conversion to an integer defined.
constexpr float LargestUsefulEstimate = static_cast<float>(HistoryCapacity) + 1.0f;

// Expects a set that passed FirstFailedCheck: the default branch stands for Bandstop alone because
// other types are already refused.
std::vector<float> Design(const FilterParameters& p) {
    switch (p.FilterType) {
    case Lowpass:
        return DesignLowpass(p.Gain, p.Fs, p.Fc1, p.dF, p.WindowType, KaiserBeta);
    case Highpass:
        return DesignHighpass(p.Gain, p.Fs, p.Fc1, p.dF, p.WindowType, KaiserBeta);
    case Bandpass:
        return DesignBandpass(p.Gain, p.Fs, p.Fc1, p.Fc2, p.dF, p.WindowType, KaiserBeta);
    default:
        return DesignBandstop(p.Gain, p.Fs, p.Fc1, p.Fc2, p.dF, p.WindowType, KaiserBeta);
    }
}

// An infinite tap times a zero sample is NaN, so one bad tap would spoil even silence.
bool AllFinite(const std::vector<float>& h) {
    for (const float v : h)
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace

const char* const HistoryBoundMessage =
    "Filter too long for the history buffer.\n\nCONDITION: Taps x Channels <= 65536";
const char* const UnnormalisableMessage =
    "Filter cannot be normalised.\n\nCONDITION: finite coefficients after scaling to Gain";

// Returns string literals, so lastError can keep the pointer after the call.
const char* FirstFailedCheck(const FilterParameters& p) noexcept {
    const float half = p.Fs * 0.5f;
    for (const Check& check : Checks)
        if (check.fails(p, half)) return check.message;

    const float estimate = TapCountEstimate(p.Fs, p.dF, p.WindowType);
    // Written as a negation so that a NaN estimate is refused as well.
    if (!(estimate < LargestUsefulEstimate)) return HistoryBoundMessage;
    // Multiplied in 64 bits because Channels has no upper limit of its own: 45 taps × 95443718
    // channels would wrap to 14 in 32 bits and seem to fit.
    const int64_t span = int64_t{ComputeTapCount(p.Fs, p.dF, p.WindowType)} * p.Channels;
    if (span > HistoryCapacity) return HistoryBoundMessage;
    return nullptr;
}

void SetParameters(const FilterParameters& given) noexcept {
    filterState.parameters = given;
    const FilterParameters& p = filterState.parameters;

    const char* failure = FirstFailedCheck(p);
    if (failure == nullptr) {
        // The function is noexcept, so an exception escaping from the design's vectors would
        // terminate the host process.
        try {
            std::vector<float> kernel = Design(p);
            if (AllFinite(kernel)) {
                InstallKernel(std::move(kernel));
                return;
            }
            failure = UnnormalisableMessage;
        } catch (...) {
            failure = OutOfMemoryMessage;
        }
    }
    // Keep the old kernel and history; blocks pass unchanged until a valid set.
    filterState.lastError = failure;
    filterState.bypass = 1;
}

}  // namespace quenzel

extern "C" void fnFiltersSetParameters(const FilterParameters* parameters) noexcept {
    if (parameters == nullptr) return;
    // Set before any check, since the range tests and the tap estimate are float arithmetic too;
    // the caller's mode returns when the guard goes out of scope.
    quenzel::FloatingPointModeGuard fpMode;
    quenzel::SetParameters(*parameters);
}
