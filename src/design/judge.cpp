// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "design/judge.h"

#include <cmath>
#include <cstdint>
#include <iterator>

#include "design/kernel.h"
#include "design/window.h"

namespace quenzel {

namespace {

// Each check fails unless its value lies inside the accepted range, so a NaN
// fails every check it takes part in.
struct Check {
    bool (*fails)(const FilterParameters& p, float half);
    QuenzelStatus status;
    bool readsTransitionWidth;
};

constexpr Check Checks[] = {
    {[](const FilterParameters& p, float half) { return !(p.Fc1 > 0.0f && p.Fc1 <= half); },
     QUENZEL_BAD_FC1, false},
    // A bandpass with Fc1 = Fc2 has no passband and cannot be normalised.
    {[](const FilterParameters& p, float half) {
         if (p.FilterType <= Highpass) return false;
         const bool ordered = p.FilterType == Bandpass ? p.Fc1 < p.Fc2 : p.Fc1 <= p.Fc2;
         return !(p.Fc2 > 0.0f && p.Fc2 <= half && ordered);
     },
     QUENZEL_BAD_FC2, false},
    {[](const FilterParameters& p, float half) {
         return !(p.dF >= QUENZEL_MIN_DF && p.dF <= half);
     },
     QUENZEL_BAD_DF, true},
    {[](const FilterParameters& p, float) {
         return static_cast<uint32_t>(p.FilterType) >= static_cast<uint32_t>(QUENZEL_TYPE_COUNT);
     },
     QUENZEL_BAD_TYPE, false},
    {[](const FilterParameters& p, float) { return !(p.Fs > 0.0f && std::isfinite(p.Fs)); },
     QUENZEL_BAD_FS, false},
    {[](const FilterParameters& p, float) { return !(p.Gain > 0.0f && std::isfinite(p.Gain)); },
     QUENZEL_BAD_GAIN, false},
    {[](const FilterParameters& p, float) {
         return static_cast<uint32_t>(p.WindowType) >= static_cast<uint32_t>(WindowCount);
     },
     QUENZEL_BAD_WINDOW, false},
    {[](const FilterParameters& p, float) { return p.Channels < 1; }, QUENZEL_BAD_CHANNELS, false},
};

QuenzelStatus FirstFailedCheckOf(const FilterParameters& p, bool withTransitionWidth) noexcept {
    const float half = p.Fs * 0.5f;
    for (const Check& check : Checks) {
        if (check.readsTransitionWidth && !withTransitionWidth) continue;
        if (check.fails(p, half)) return check.status;
    }
    return QUENZEL_OK;
}

// Estimates beyond this cannot fit the history even in mono; testing the
// float first keeps the conversion to an integer defined.
constexpr float LargestUsefulEstimate = static_cast<float>(HistoryCapacity) + 1.0f;

bool AllFinite(const float* h, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(h[i])) return false;
    return true;
}

Verdict Rejected(QuenzelStatus status) noexcept {
    Verdict v;
    v.status = status;
    v.message = StatusMessage(status);
    return v;
}

Verdict Finish(FloatArray kernel) noexcept {
    if (kernel.empty()) return Rejected(QUENZEL_NO_MEMORY);
    if (!AllFinite(kernel.data(), kernel.size())) return Rejected(QUENZEL_NOT_NORMALISABLE);
    Verdict v;
    v.kernel = static_cast<FloatArray&&>(kernel);
    return v;
}

// The by-dF designer of each FilterType, indexed by its code, as the host's
// rule calls it: the stored Gain, Fs, corners, dF and WindowType and the β
// given.
using TransitionWidthDesigner = FloatArray (*)(const FilterParameters& p, float beta);
constexpr TransitionWidthDesigner DesignerOf[] = {
    [](const FilterParameters& p, float beta) {
        return DesignLowpass(p.Gain, p.Fs, p.Fc1, p.dF, p.WindowType, beta);
    },
    [](const FilterParameters& p, float beta) {
        return DesignHighpass(p.Gain, p.Fs, p.Fc1, p.dF, p.WindowType, beta);
    },
    [](const FilterParameters& p, float beta) {
        return DesignBandpass(p.Gain, p.Fs, p.Fc1, p.Fc2, p.dF, p.WindowType, beta);
    },
    [](const FilterParameters& p, float beta) {
        return DesignBandstop(p.Gain, p.Fs, p.Fc1, p.Fc2, p.dF, p.WindowType, beta);
    },
};
static_assert(std::size(DesignerOf) == QUENZEL_TYPE_COUNT, "a by-dF designer for every type");
static_assert(Lowpass == 0 && Highpass == 1 && Bandpass == 2 && Bandstop == 3,
              "DesignerOf is in the order of the type codes");

KernelShape ShapeOf(const FilterParameters& p, int32_t tapCount, float beta) {
    return KernelShape{p.FilterType, p.Gain, p.Fs, p.Fc1, p.Fc2, p.WindowType, tapCount, beta};
}

}  // namespace

QuenzelStatus FirstFailedCheck(const FilterParameters& p) noexcept {
    if (const QuenzelStatus failed = FirstFailedCheckOf(p, true)) return failed;
    const float estimate = TapCountEstimate(p.Fs, p.dF, p.WindowType);
    if (!(estimate < LargestUsefulEstimate)) return QUENZEL_TOO_LONG;
    const int64_t span = int64_t{ComputeTapCount(p.Fs, p.dF, p.WindowType)} * p.Channels;
    if (span > HistoryCapacity) return QUENZEL_TOO_LONG;
    return QUENZEL_OK;
}

QuenzelStatus FirstFailedCheckBesidesDf(const FilterParameters& p) noexcept {
    return FirstFailedCheckOf(p, false);
}

Verdict JudgeParameters(const FilterParameters& p) noexcept {
    if (const QuenzelStatus failed = FirstFailedCheck(p)) return Rejected(failed);
    // The checks passed, so FilterType indexes the table.
    return Finish(DesignerOf[p.FilterType](p, KaiserBeta));
}

QuenzelStatus JudgeParametersInto(const FilterParameters& p, const KernelStorage& storage,
                                  int32_t* tapCount) noexcept {
    if (const QuenzelStatus failed = FirstFailedCheck(p)) return failed;
    const int32_t N = ComputeTapCount(p.Fs, p.dF, p.WindowType);
    if (static_cast<std::size_t>(N) > storage.capacity) return QUENZEL_TOO_LONG;
    DesignKernelInto(ShapeOf(p, N, KaiserBeta), storage.taps, storage.window);
    if (!AllFinite(storage.taps, static_cast<std::size_t>(N))) return QUENZEL_NOT_NORMALISABLE;
    *tapCount = N;
    return QUENZEL_OK;
}

Verdict JudgeExplicitDesign(const FilterParameters& p, int32_t tapCount, float beta) noexcept {
    if (const QuenzelStatus failed = FirstFailedCheckOf(p, false)) return Rejected(failed);
    if (tapCount < 1 || tapCount % 2 == 0) return Rejected(QUENZEL_BAD_TAPS);
    if (int64_t{tapCount} * p.Channels > EngineHistoryLimit) return Rejected(QUENZEL_TOO_LONG);
    // Also false for a NaN; β is read by the Kaiser window alone.
    if (p.WindowType == Kaiser && !(beta >= 0.0f && beta <= MaxKaiserBeta))
        return Rejected(QUENZEL_BAD_BETA);
    return Finish(DesignKernel(ShapeOf(p, tapCount, beta)));
}

}  // namespace quenzel
