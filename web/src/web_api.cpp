// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What JavaScript cannot read from the C header: its constants, the names of
// its status codes, and which convolution this module was compiled with.
// Built on the public header alone.
#include "quenzel_engine.h"

#define QUENZEL_WEB_API extern "C" __attribute__((visibility("default")))

// "BAD_FC1" … for each status; a status added to the header without a name
// here is a -Wswitch warning, so the two cannot drift apart.
QUENZEL_WEB_API const char* quenzel_web_status_name(int32_t status) noexcept {
    switch (static_cast<QuenzelStatus>(status)) {
    case QUENZEL_OK: return "OK";
    case QUENZEL_BAD_FC1: return "BAD_FC1";
    case QUENZEL_BAD_FC2: return "BAD_FC2";
    case QUENZEL_BAD_DF: return "BAD_DF";
    case QUENZEL_BAD_TYPE: return "BAD_TYPE";
    case QUENZEL_BAD_FS: return "BAD_FS";
    case QUENZEL_BAD_GAIN: return "BAD_GAIN";
    case QUENZEL_BAD_WINDOW: return "BAD_WINDOW";
    case QUENZEL_BAD_CHANNELS: return "BAD_CHANNELS";
    case QUENZEL_TOO_LONG: return "TOO_LONG";
    case QUENZEL_NOT_NORMALISABLE: return "NOT_NORMALISABLE";
    case QUENZEL_BAD_TAPS: return "BAD_TAPS";
    case QUENZEL_BAD_BETA: return "BAD_BETA";
    case QUENZEL_BAD_ARGUMENT: return "BAD_ARGUMENT";
    case QUENZEL_NO_MEMORY: return "NO_MEMORY";
    case QUENZEL_UNSUPPORTED: return "UNSUPPORTED";
    }
    return nullptr;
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
