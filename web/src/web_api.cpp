// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What JavaScript cannot read from the C header: its constants and which
// convolution this module was compiled with.
// Built on the public header alone.
#include "quenzel_engine.h"

#define QUENZEL_WEB_API extern "C" __attribute__((visibility("default")))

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
