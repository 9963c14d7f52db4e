// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The engine's C face of the design-option rules: resolving a request,
// designing it into the caller's array, and Kaiser's formulas.
#include <cstring>

#include "design/design_request.h"
#include "design/kaiser_order.h"
#include "design/minimum_phase.h"
#include "quenzel_engine.h"
#include "state/fp_mode.h"

namespace {

// Carries design requests across the C boundary: null arguments are refused first, then a
// floating-point mode guard is held while the design code computes, and the outcome is copied to
// the caller's pointers. The field pointer is optional, the design pointer required. A rejected
// request still fills in the design, beside the status and the field that explain it.
QuenzelStatus Report(const quenzel::Resolution& r, QuenzelDesign* design,
                     QuenzelField* field) noexcept {
    if (field != nullptr) *field = r.field;
    *design = r.design;
    return r.status;
}

}  // namespace

extern "C" QuenzelStatus quenzel_resolve(const QuenzelDesignRequest* request, QuenzelDesign* design,
                                         QuenzelField* field) noexcept {
    // Cleared before the argument checks, so even a refused null request leaves a defined value
    // here.
    if (field != nullptr) *field = QUENZEL_FIELD_NONE;
    if (request == nullptr || design == nullptr) return QUENZEL_BAD_ARGUMENT;
    quenzel::FloatingPointModeGuard fpMode;
    return Report(quenzel::ResolveRequest(*request), design, field);
}

extern "C" QuenzelStatus quenzel_design_into(const QuenzelDesignRequest* request, float* taps,
                                             int32_t capacity, QuenzelDesign* design,
                                             QuenzelField* field) noexcept {
    if (field != nullptr) *field = QUENZEL_FIELD_NONE;
    if (request == nullptr || design == nullptr) return QUENZEL_BAD_ARGUMENT;
    quenzel::FloatingPointModeGuard fpMode;
    const quenzel::Resolution r = quenzel::ResolveRequest(*request);
    if (!r.accepted()) return Report(r, design, field);
    *design = r.design;
    const int32_t n = r.design.tap_count;
    // The design is already written by now, so a caller whose array is too small can read
    // tap_count from it, enlarge the array and call again: 100 places for 101 taps end here with
    // the taps untouched.
    if (taps == nullptr || capacity < n) {
        if (field != nullptr) *field = QUENZEL_FIELD_TAP_COUNT;
        return QUENZEL_BAD_ARGUMENT;
    }
    // Other phases take the resolved kernel as it is; minimum phase uses it as the input from
    // which the taps are computed.
    if (r.design.phase != QUENZEL_MINIMUM_PHASE) {
        std::memcpy(taps, r.kernel.data(), static_cast<std::size_t>(n) * sizeof(float));
        return QUENZEL_OK;
    }
    switch (quenzel::DesignMinimumPhase(r.kernel.data(), n, taps)) {
    case quenzel::MinimumPhaseResult::Ok: return QUENZEL_OK;
    case quenzel::MinimumPhaseResult::BadTaps:
        if (field != nullptr) *field = QUENZEL_FIELD_PHASE;
        return QUENZEL_BAD_TAPS;
    case quenzel::MinimumPhaseResult::NoMemory: break;
    }
    // Reached when memory runs out; the field stays QUENZEL_FIELD_NONE, as no single option is to
    // blame.
    return QUENZEL_NO_MEMORY;
}

extern "C" QuenzelStatus quenzel_kaiser_order(double attenuation, double df, double fs,
                                              int32_t* tap_count, double* beta) noexcept {
    quenzel::FloatingPointModeGuard fpMode;
    return quenzel::KaiserOrderFor(attenuation, df, fs, tap_count, beta);
}

extern "C" double quenzel_kaiser_beta(double attenuation) noexcept {
    quenzel::FloatingPointModeGuard fpMode;
    return quenzel::KaiserBetaFor(attenuation);
}

extern "C" const char* QuenzelFieldIdentifier(int field) noexcept {
    return quenzel::FieldName(field);
}
