// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "design/design_request.h"

#include "design/judge.h"
#include "design/kaiser_order.h"
#include "design/window.h"

namespace quenzel {

namespace {

// Where each design value came from, so that a failure names the option
// the user set rather than a value derived from it.
struct Origins {
    QuenzelField taps = QUENZEL_FIELD_DF;
    QuenzelField beta = QUENZEL_FIELD_BETA;
};

QuenzelField FieldOf(QuenzelStatus status, const Origins& origins) noexcept {
    switch (status) {
    case QUENZEL_BAD_FC1: return QUENZEL_FIELD_FC1;
    case QUENZEL_BAD_FC2: return QUENZEL_FIELD_FC2;
    case QUENZEL_BAD_DF: return QUENZEL_FIELD_DF;
    case QUENZEL_BAD_TYPE: return QUENZEL_FIELD_TYPE;
    case QUENZEL_BAD_FS: return QUENZEL_FIELD_FS;
    case QUENZEL_BAD_GAIN: return QUENZEL_FIELD_GAIN;
    case QUENZEL_BAD_WINDOW: return QUENZEL_FIELD_WINDOW;
    case QUENZEL_BAD_CHANNELS: return QUENZEL_FIELD_CHANNELS;
    case QUENZEL_TOO_LONG: return origins.taps;
    // The band and the gain are scaled together; the band is what makes a
    // sum vanish.
    case QUENZEL_NOT_NORMALISABLE: return QUENZEL_FIELD_FC1;
    case QUENZEL_BAD_TAPS: return origins.taps;
    case QUENZEL_BAD_BETA: return origins.beta;
    case QUENZEL_BAD_ATTENUATION: return QUENZEL_FIELD_ATTENUATION;
    case QUENZEL_OK:
    case QUENZEL_BAD_ARGUMENT:
    case QUENZEL_NO_MEMORY:
    case QUENZEL_UNSUPPORTED: break;
    }
    return QUENZEL_FIELD_NONE;
}

Resolution Failed(QuenzelStatus status, QuenzelField field,
                  const QuenzelDesign& known = {}) noexcept {
    Resolution r;
    r.status = status;
    r.field = field;
    r.design = known;
    return r;
}

// The design as far as it is known before the verdict.
QuenzelDesign Known(const FilterParameters& p, int32_t taps, float beta, bool hostRule,
                    int32_t phase) noexcept {
    QuenzelDesign d{};
    d.window = p.WindowType;
    d.tap_count = taps;
    d.beta = p.WindowType == Kaiser ? beta : 0.0f;
    d.host_rule = hostRule ? 1 : 0;
    d.phase = phase;
    return d;
}

Resolution Judged(const FilterParameters& p, Verdict&& verdict, float beta, bool hostRule,
                  int32_t phase, const Origins& origins, int32_t taps) noexcept {
    QuenzelDesign d = Known(p, taps, beta, hostRule, phase);
    if (!verdict.accepted()) return Failed(verdict.status, FieldOf(verdict.status, origins), d);
    d.tap_count = static_cast<int32_t>(verdict.kernel.size());
    if (phase == QUENZEL_MINIMUM_PHASE && d.tap_count > QUENZEL_MAX_MINIMUM_PHASE_TAPS)
        return Failed(QUENZEL_BAD_TAPS, QUENZEL_FIELD_PHASE, d);
    d.latency = phase == QUENZEL_MINIMUM_PHASE ? 0 : (d.tap_count - 1) / 2;
    Resolution r;
    r.design = d;
    r.kernel = static_cast<FloatArray&&>(verdict.kernel);
    return r;
}

}  // namespace

Resolution ResolveRequest(const QuenzelDesignRequest& request) noexcept {
    const int32_t phase = request.phase;
    if (phase != QUENZEL_LINEAR_PHASE && phase != QUENZEL_MINIMUM_PHASE)
        return Failed(QUENZEL_BAD_ARGUMENT, QUENZEL_FIELD_PHASE);
    const uint32_t given = request.given;
    const bool taps = (given & QUENZEL_GIVEN_TAP_COUNT) != 0;
    const bool beta = (given & QUENZEL_GIVEN_BETA) != 0;
    const bool atten = (given & QUENZEL_GIVEN_ATTENUATION) != 0;
    FilterParameters p = request.parameters;
    if (!taps && !beta && !atten)
        return Judged(p, JudgeParameters(p), KaiserBeta, true, phase, {}, 0);

    Origins origins;
    origins.taps = taps    ? QUENZEL_FIELD_TAP_COUNT
                   : atten ? QUENZEL_FIELD_ATTENUATION
                           : QUENZEL_FIELD_DF;
    origins.beta = beta ? QUENZEL_FIELD_BETA : QUENZEL_FIELD_ATTENUATION;
    if (beta || atten) {
        // β shapes the Kaiser window alone, and attenuation's formulas are Kaiser's.
        const QuenzelField asking = atten ? QUENZEL_FIELD_ATTENUATION : QUENZEL_FIELD_BETA;
        if ((given & QUENZEL_GIVEN_WINDOW) != 0 && p.WindowType != Kaiser)
            return Failed(QUENZEL_BAD_WINDOW, asking, Known(p, 0, 0.0f, false, phase));
        p.WindowType = Kaiser;
    }
    if (const QuenzelStatus failed = FirstFailedCheckBesidesDf(p))
        return Failed(failed, FieldOf(failed, origins), Known(p, 0, 0.0f, false, phase));

    int32_t count = taps ? request.tap_count : 0;
    float kaiser = KaiserBeta;
    if (atten) {
        // A given count leaves dF unread: only β comes from the attenuation.
        double attenBeta = 0.0;
        const QuenzelStatus order =
            taps ? KaiserOrderFor(request.attenuation, 1.0, 2.0, nullptr, &attenBeta)
                 : KaiserOrderFor(request.attenuation, static_cast<double>(p.dF),
                                  static_cast<double>(p.Fs), &count, &attenBeta);
        if (order != QUENZEL_OK)
            return Failed(order, FieldOf(order, origins), Known(p, count, 0.0f, false, phase));
        kaiser = static_cast<float>(attenBeta);
    }
    if (beta) kaiser = request.beta;
    if (!taps && !atten) {
        // β alone: the host rule's count for this dF, in mono (the explicit
        // design's bound on taps × channels is the larger); a set the rule
        // rejects keeps the rule's verdict.
        FilterParameters mono = p;
        mono.Channels = 1;
        if (const QuenzelStatus failed = FirstFailedCheck(mono))
            return Failed(failed, FieldOf(failed, {}), Known(p, 0, kaiser, false, phase));
        count = ComputeTapCount(p.Fs, p.dF, p.WindowType);
    }
    return Judged(p, JudgeExplicitDesign(p, count, kaiser), kaiser, false, phase, origins, count);
}

const char* FieldName(int field) noexcept {
    static constexpr const char* Names[] = {
        "",   "type",     "window",    "fs",   "fc1",         "fc2",  "gain",
        "df", "channels", "tap_count", "beta", "attenuation", "phase"};
    static_assert(sizeof Names / sizeof Names[0] == QUENZEL_FIELD_PHASE + 1, "a name per field");
    const auto index = static_cast<unsigned>(field);
    return index < sizeof Names / sizeof Names[0] ? Names[index] : nullptr;
}

}  // namespace quenzel
