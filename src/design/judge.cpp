#include "design/judge.h"

#include <cmath>
#include <cstdint>

#include "design/kernel.h"
#include "design/window.h"

namespace quenzel {

const char* const NoErrorMessage = "No Error";
const char* const HistoryBoundMessage =
    "Filter too long for the history buffer.\n\nCONDITION: Taps x Channels <= 65536";
const char* const UnnormalisableMessage =
    "Filter cannot be normalised.\n\nCONDITION: finite coefficients after scaling to Gain";
const char* const OutOfMemoryMessage = "Not enough memory to design the filter.";
const char* const TapCountMessage = "Wrong number of taps specified.\n\nCONDITION: odd Taps >= 1";
const char* const BetaMessage =
    "Wrong Kaiser beta specified.\n\nCONDITION: 0 <= beta < infinity";
const char* const EngineHistoryBoundMessage =
    "Filter too long for the history buffer.\n\nCONDITION: Taps x Channels <= 16777216";

namespace {

// Each check fails unless its value lies inside the accepted range, so a NaN
// fails every check it takes part in.
struct Check {
    bool (*fails)(const FilterParameters& p, float half);
    const char* message;
    bool readsTransitionWidth;
};

constexpr Check Checks[] = {
    {[](const FilterParameters& p, float half) { return !(p.Fc1 > 0.0f && p.Fc1 <= half); },
     "Wrong first corner frequency (Fc1) specified.\n\nCONDITION: 0 < Fc1 < Sampling Frequency /2",
     false},
    // A bandpass with Fc1 = Fc2 has no passband and cannot be normalised.
    {[](const FilterParameters& p, float half) {
         if (p.FilterType <= Highpass) return false;
         const bool ordered = p.FilterType == Bandpass ? p.Fc1 < p.Fc2 : p.Fc1 <= p.Fc2;
         return !(p.Fc2 > 0.0f && p.Fc2 <= half && ordered);
     },
     "Wrong second corner frequency (Fc2) specified.\n\nCONDITION: 0 < Fc1 < Fc2 < Sampling Frequency /2",
     false},
    {[](const FilterParameters& p, float half) { return !(p.dF >= 20.0f && p.dF <= half); },
     "Wrong frequency transition width (dF) specified.\n\nCONDITION: 20 < dF < Sampling Frequency /2",
     true},
    {[](const FilterParameters& p, float) { return p.FilterType < Lowpass || p.FilterType > Bandstop; },
     "Wrong Filter type specified.", false},
    {[](const FilterParameters& p, float) { return !(p.Fs > 0.0f && std::isfinite(p.Fs)); },
     "Wrong sampling frequency (Fs) specified.\n\nCONDITION: 0 < Fs", false},
    {[](const FilterParameters& p, float) { return !(p.Gain > 0.0f && std::isfinite(p.Gain)); },
     "Wrong gain specified.\n\nCONDITION: 0 < Gain", false},
    {[](const FilterParameters& p, float) {
         return static_cast<uint32_t>(p.WindowType) >= static_cast<uint32_t>(WindowCount);
     },
     "Wrong window type specified.", false},
    {[](const FilterParameters& p, float) { return p.Channels < 1; },
     ChannelsMessage, false},
};

const char* FirstFailedCheckOf(const FilterParameters& p, bool withTransitionWidth) noexcept {
    const float half = p.Fs * 0.5f;
    for (const Check& check : Checks) {
        if (check.readsTransitionWidth && !withTransitionWidth) continue;
        if (check.fails(p, half)) return check.message;
    }
    return nullptr;
}

// Estimates beyond this cannot fit the history even in mono; testing the
// float first keeps the conversion to an integer defined.
constexpr float LargestUsefulEstimate = static_cast<float>(HistoryCapacity) + 1.0f;

bool AllFinite(const float* h, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(h[i])) return false;
    return true;
}

Verdict Finish(FloatArray kernel) noexcept {
    Verdict v;
    if (kernel.empty()) {
        v.message = OutOfMemoryMessage;
    } else if (!AllFinite(kernel.data(), kernel.size())) {
        v.message = UnnormalisableMessage;
    } else {
        v.kernel = static_cast<FloatArray&&>(kernel);
    }
    return v;
}

Verdict Rejected(const char* message) noexcept {
    Verdict v;
    v.message = message;
    return v;
}

KernelShape ShapeOf(const FilterParameters& p, int32_t tapCount, float beta) {
    return KernelShape{p.FilterType, p.Gain, p.Fs, p.Fc1, p.Fc2, p.WindowType, tapCount, beta};
}

}  // namespace

const char* FirstFailedCheck(const FilterParameters& p) noexcept {
    if (const char* failed = FirstFailedCheckOf(p, true)) return failed;
    const float estimate = TapCountEstimate(p.Fs, p.dF, p.WindowType);
    if (!(estimate < LargestUsefulEstimate)) return HistoryBoundMessage;
    const int64_t span = int64_t{ComputeTapCount(p.Fs, p.dF, p.WindowType)} * p.Channels;
    if (span > HistoryCapacity) return HistoryBoundMessage;
    return nullptr;
}

Verdict JudgeParameters(const FilterParameters& p) noexcept {
    if (const char* failed = FirstFailedCheck(p)) return Rejected(failed);
    const int32_t N = ComputeTapCount(p.Fs, p.dF, p.WindowType);
    return Finish(DesignKernel(ShapeOf(p, N, KaiserBeta)));
}

const char* JudgeParametersInto(const FilterParameters& p, const KernelStorage& storage,
                                int32_t* tapCount) noexcept {
    if (const char* failed = FirstFailedCheck(p)) return failed;
    const int32_t N = ComputeTapCount(p.Fs, p.dF, p.WindowType);
    if (static_cast<std::size_t>(N) > storage.capacity) return HistoryBoundMessage;
    DesignKernelInto(ShapeOf(p, N, KaiserBeta), storage.taps, storage.window);
    if (!AllFinite(storage.taps, static_cast<std::size_t>(N))) return UnnormalisableMessage;
    *tapCount = N;
    return nullptr;
}

Verdict JudgeExplicitDesign(const FilterParameters& p, int32_t tapCount, float beta) noexcept {
    if (const char* failed = FirstFailedCheckOf(p, false)) return Rejected(failed);
    if (tapCount < 1 || tapCount % 2 == 0) return Rejected(TapCountMessage);
    if (int64_t{tapCount} * p.Channels > EngineHistoryLimit) return Rejected(EngineHistoryBoundMessage);
    if (p.WindowType == Kaiser && !(beta >= 0.0f && std::isfinite(beta))) return Rejected(BetaMessage);
    return Finish(DesignKernel(ShapeOf(p, tapCount, beta)));
}

}  // namespace quenzel
