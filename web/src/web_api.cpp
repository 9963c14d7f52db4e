// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What JavaScript cannot read from the C header: its constants, a design
// request from plain values, and which convolution this module was compiled
// with.
// Built on the public header alone.
#include "quenzel_engine.h"

#define QUENZEL_WEB_API extern "C" __attribute__((visibility("default")))

// A design request from the page's values, resolved (out NULL) or designed
// into `out` (quenzel_design_into): JavaScript hands scalars over more
// easily than the request record, whose layout has padding.
QUENZEL_WEB_API int32_t quenzel_web_design(const FilterParameters* parameters, uint32_t given,
                                           int32_t tapCount, float beta, double attenuation,
                                           int32_t phase, float* out, int32_t capacity,
                                           QuenzelDesign* design, int32_t* field) noexcept {
    if (parameters == nullptr) return QUENZEL_BAD_ARGUMENT;
    QuenzelDesignRequest request{};
    request.parameters = *parameters;
    request.given = given;
    request.tap_count = tapCount;
    request.beta = beta;
    request.attenuation = attenuation;
    request.phase = phase;
    QuenzelField concerned = QUENZEL_FIELD_NONE;
    const QuenzelStatus status =
        out == nullptr ? quenzel_resolve(&request, design, &concerned)
                       : quenzel_design_into(&request, out, capacity, design, &concerned);
    if (field != nullptr) *field = concerned;
    return status;
}

// The header's limits, by name, as doubles (every one is exact in a double).
enum WebConstant : int32_t {
    kKaiserBeta,
    kMaxKaiserBeta,
    kMinDf,
    kHistoryCapacity,
    kMaxFilterSamples,
    kWindowCount,
    kTypeCount,
    kMaxMinimumPhaseTaps,
    kMinAttenuation,
    kAutoFftTaps,
};

QUENZEL_WEB_API double quenzel_web_constant(int32_t which) noexcept {
    switch (which) {
    case kKaiserBeta: return static_cast<double>(QUENZEL_KAISER_BETA);
    case kMaxKaiserBeta: return static_cast<double>(QUENZEL_MAX_KAISER_BETA);
    case kMinDf: return static_cast<double>(QUENZEL_MIN_DF);
    case kHistoryCapacity: return QUENZEL_HISTORY_CAPACITY;
    case kMaxFilterSamples: return QUENZEL_MAX_FILTER_SAMPLES;
    case kWindowCount: return QUENZEL_WINDOW_COUNT;
    case kTypeCount: return QUENZEL_TYPE_COUNT;
    case kMaxMinimumPhaseTaps: return QUENZEL_MAX_MINIMUM_PHASE_TAPS;
    case kMinAttenuation: return QUENZEL_MIN_ATTENUATION;
    case kAutoFftTaps: return QUENZEL_AUTO_FFT_TAPS;
    default: return -1;
    }
}

// The engine picks the fastest kernel the module has: the wasm SIMD one when
// it is compiled with -msimd128, else the plain loop.
QUENZEL_WEB_API const char* quenzel_web_kernel_name() noexcept {
#ifdef __wasm_simd128__
    return "wasm_simd";
#else
    return "reference";
#endif
}
