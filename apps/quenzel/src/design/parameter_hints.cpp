// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "design/parameter_hints.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "design/response.h"

namespace quenzel::cli {

namespace {

std::string Hz(float v) {
    return FormatFloat(v) + " Hz";
}

// "Fc1 is 3000 Hz (the default)"
std::string Value(const char* name, const std::string& value, const std::string& origin) {
    return std::string(name) + " is " + value + " (" + origin + ")";
}

// The host rule's tap count for `p`'s window and dF, also past the history:
// about factor x Fs / dF, made odd.
int64_t RuleTaps(const FilterParameters& p) {
    // Stays unset by anything but the judge call below, and is returned only when that call
    // accepts the set.
    int32_t taps = 0;
    // A copy judged with one channel, so the count comes back even when the set is too long only
    // because of its channels. The caller multiplies by the real channel count afterwards.
    FilterParameters mono = p;
    mono.Channels = 1;
    if (quenzel_judge(&mono, &taps) == QUENZEL_OK) return taps;
    // Reached when even one channel is refused, so the count has to be computed here. With a
    // factor of 4, Fs 48000 and dF 10 it gives 4 x 48000 / 10 = 19200, which the last line makes
    // 19201.
    const double n = std::ceil(static_cast<double>(quenzel_window_tap_factor(p.WindowType)) *
                               static_cast<double>(p.Fs) / static_cast<double>(p.dF));
    // 64 bits wide, because a small dF can ask for far more taps than a 32-bit count holds.
    const auto odd = static_cast<int64_t>(n);
    return odd % 2 == 0 ? odd + 1 : odd;
}

// Explains a kernel whose taps times channels exceed a limit. There are two limits: a plan outside
// the host rule is measured against QUENZEL_MAX_FILTER_SAMPLES, one under the rule against
// QUENZEL_HISTORY_CAPACITY. Each branch has to quote the limit that belongs to it.
std::string HistoryHint(const FilterParameters& p, const FilterOptions& options,
                        const StreamOrigin& stream, const DesignPlan& plan) {
    const std::string channels = std::to_string(p.Channels) + " channel" +
                                 (p.Channels == 1 ? "" : "s") + " (" +
                                 options.OriginOf(Field::Channels, stream) + ")";
    const std::string engineLimit = std::to_string(QUENZEL_MAX_FILTER_SAMPLES);
    if (!plan.hostRule)
        return std::to_string(plan.taps) + " taps x " + channels + " = " +
               std::to_string(int64_t{plan.taps} * p.Channels) + " samples, more than " +
               engineLimit + ": give fewer --taps or a smaller --atten";
    const int64_t taps = RuleTaps(p);
    // Widened to 64 bits by taps, so the product with the channel count does not wrap at 32 bits.
    const int64_t span = taps * p.Channels;
    // The tap count falls as dF grows: the narrowest transition that fits,
    // if one below Fs/2 does.
    std::string wider;
    // Keeps the real channel count, unlike the copy in RuleTaps: the suggested dF has to fit the
    // whole stream.
    FilterParameters fits = p;
    // Taps go as 1 / dF, so scaling dF by span / capacity lands near the limit: a span twice the
    // capacity turns dF 50 into 100. Rounding up gives a whole number of Hz to suggest.
    fits.dF =
        std::ceil(p.dF * static_cast<float>(span) / static_cast<float>(QUENZEL_HISTORY_CAPACITY));
    // Making the tap count odd can leave the first guess slightly too long, so dF is widened by
    // about 1% a turn. The rounding up moves it by at least 1 Hz each time: 50 becomes 50.5, then
    // 51. The loop ends at the first dF that is no longer too long, past Fs/2, or after 64 turns.
    for (int i = 0;
         i < 64 && fits.dF <= p.Fs * 0.5f && quenzel_judge(&fits, nullptr) == QUENZEL_TOO_LONG; ++i)
        fits.dF = std::ceil(fits.dF * 1.01f);
    // The loop can also end without a fit, so the candidate is judged once more. Unless it is
    // accepted, wider stays empty and the hint offers only --taps/--atten.
    if (quenzel_judge(&fits, nullptr) == QUENZEL_OK)
        wider = "--df " + FormatFloat(fits.dF) + " or more, ";
    return "dF " + Hz(p.dF) + " (" + options.OriginOf(Field::TransitionWidth, stream) +
           ") with the " + WindowName(p.WindowType) + " window gives " + std::to_string(taps) +
           " taps; x " + channels + " = " + std::to_string(span) + " samples, more than " +
           std::to_string(QUENZEL_HISTORY_CAPACITY) + ": give " + wider +
           (wider.empty() ? "" : "or ") + "--taps/--atten (up to " + engineLimit + " samples)";
}

// Two different messages for a refused dF: one when the range of valid dF is itself empty, so that
// Fs has to change, and one when a different dF is enough.
std::string TransitionHint(const FilterParameters& p, const std::string& origin,
                           const std::string& fs) {
    const float half = p.Fs * 0.5f;
    const std::string value = Value("dF", Hz(p.dF), origin);
    // Written as a negated comparison so that a NaN Fs also lands here. With no room between
    // QUENZEL_MIN_DF and Fs/2, quoting a range for dF would be useless, so the hint gives the
    // lowest usable Fs, twice the minimum dF.
    if (!(half >= QUENZEL_MIN_DF))
        return value + "; but with " + fs + " no dF fits: it must be at least " +
               Hz(QUENZEL_MIN_DF) + " and at most Fs/2 = " + Hz(half) + ", so Fs must be " +
               Hz(2.0f * QUENZEL_MIN_DF) + " or more";
    return value + "; with " + fs + " it must lie in " + Hz(QUENZEL_MIN_DF) +
           " <= dF <= " + Hz(half);
}

}  // namespace

// Picks the text by status and quotes the values in p with their origins. A status without a case
// gives an empty string, so callers must expect to have nothing to add.
std::string RejectionHint(QuenzelStatus status, const FilterParameters& p,
                          const FilterOptions& options, const StreamOrigin& stream,
                          const DesignPlan& plan) {
    const auto origin = [&](Field f) { return options.OriginOf(f, stream); };
    const float half = p.Fs * 0.5f;
    const std::string fs = "Fs " + Hz(p.Fs) + " (" + origin(Field::Fs) + ")";
    switch (status) {
    case QUENZEL_BAD_FC1:
        // With Fs at or below zero, or NaN, the range 0 < Fc1 <= Fs/2 is empty, so Fs is named as
        // the cause instead of Fc1.
        if (!(p.Fs > 0.0f)) return fs + " must be above 0 Hz";
        return Value("Fc1", Hz(p.Fc1), origin(Field::Fc1)) + "; with " + fs +
               " it must lie in 0 < Fc1 <= " + Hz(half);
    case QUENZEL_BAD_FC2:
        // An upper corner that was neither given nor set above zero is reported as a missing
        // option. Quoting its value as wrong would point at something the user never typed.
        if (!options.Given(Field::Fc2) && !(p.Fc2 > 0.0f))
            return "--type " + TypeName(p.FilterType) + " needs --fc2, the upper corner: " +
                   (p.FilterType == Bandpass ? "above" : "at or above") + " Fc1 " + Hz(p.Fc1) +
                   " and at most " + Hz(half);
        // A bandpass needs Fc2 strictly above Fc1, while the other type may have them equal;
        // UselessFilterWarnings then reports that equal case for a bandstop.
        return Value("Fc2", Hz(p.Fc2), origin(Field::Fc2)) + "; it must lie in Fc1 " + Hz(p.Fc1) +
               (p.FilterType == Bandpass ? " < " : " <= ") + "Fc2 <= Fs/2 = " + Hz(half);
    case QUENZEL_BAD_DF: return TransitionHint(p, origin(Field::TransitionWidth), fs);
    case QUENZEL_BAD_FS: return fs + " must be above 0 Hz and finite";
    case QUENZEL_BAD_GAIN:
        return Value("Gain", FormatFloat(p.Gain), origin(Field::Gain)) +
               "; it must be above 0 and finite";
    case QUENZEL_BAD_CHANNELS:
        return Value("Channels", std::to_string(p.Channels), origin(Field::Channels)) +
               "; it must be at least 1";
    case QUENZEL_TOO_LONG: return HistoryHint(p, options, stream, plan);
    case QUENZEL_BAD_TAPS:
        // The status covers two causes. The minimum-phase limit is tested first, because a count
        // over it may well be odd and positive, and the parity message below would then mislead.
        if (plan.minimumPhase && plan.taps > QUENZEL_MAX_MINIMUM_PHASE_TAPS)
            return "--phase minimum takes at most " +
                   std::to_string(QUENZEL_MAX_MINIMUM_PHASE_TAPS) + " taps, and the design has " +
                   std::to_string(plan.taps) +
                   ": give a wider --df, fewer --taps or --phase linear";
        // An even count gets its upper neighbour as a suggestion: 64 yields "(try 65)". Zero and
        // negative counts get none. Adding 1 cannot overflow, since the largest int32_t is odd.
        return "--taps " + std::to_string(plan.taps) + ": the count must be odd and at least 1" +
               (plan.taps >= 1 && plan.taps % 2 == 0
                    ? " (try " + std::to_string(plan.taps + 1) + ")"
                    : std::string());
    case QUENZEL_BAD_BETA:
        return "--beta " + FormatFloat(plan.beta) +
               ": beta must lie in 0 <= beta <= " + FormatFloat(QUENZEL_MAX_KAISER_BETA);
    case QUENZEL_NOT_NORMALISABLE:
        return Value("Gain", FormatFloat(p.Gain), origin(Field::Gain)) +
               "; scaled to it, the taps are no longer finite numbers: give a smaller gain";
    default: return "";
    }
}

// Expects a set that was accepted. The tests are independent, so one set can collect several
// warnings, and an empty vector means there is nothing to say.
std::vector<std::string> UselessFilterWarnings(const FilterParameters& p,
                                               const FilterOptions& options,
                                               const StreamOrigin& stream) {
    std::vector<std::string> warnings;
    const float half = p.Fs * 0.5f;
    const auto origin = [&](Field f) { return options.OriginOf(f, stream); };
    // Built before the tests because the lowpass and highpass warnings share it. It says "is
    // Fs/2", which holds since an accepted Fc1 cannot exceed that.
    const std::string corner = "Fc1 " + Hz(p.Fc1) + " (" + origin(Field::Fc1) + ") is Fs/2 for " +
                               "Fs " + Hz(p.Fs) + " (" + origin(Field::Fs) + ")";
    if (p.FilterType == Lowpass && p.Fc1 >= half)
        warnings.push_back(corner + ": a lowpass there passes everything; give a lower --fc1");
    if (p.FilterType == Highpass && p.Fc1 >= half)
        warnings.push_back(corner + ": a highpass there stops everything; give a lower --fc1");
    // Tests whether the option was given, not the value of Fc2, so a default or inherited Fc2
    // stays silent.
    if ((p.FilterType == Lowpass || p.FilterType == Highpass) && options.Given(Field::Fc2))
        warnings.push_back("--fc2 " + Hz(p.Fc2) + " is ignored: a " + TypeName(p.FilterType) +
                           " has one corner, --fc1 (--type bandpass or bandstop take two)");
    if (p.FilterType == Bandstop && p.Fc1 == p.Fc2)
        warnings.push_back("a bandstop with Fc1 = Fc2 = " + Hz(p.Fc1) +
                           " stops nothing: it only scales by the gain; give --fc2 above --fc1");
    return warnings;
}

std::optional<std::string> AttenuationShortfall(const FilterParameters& p,
                                                const FilterDesign& design,
                                                const DesignPlan& plan) {
    // Applies only when an attenuation was asked for and a kernel exists to measure.
    if (!(plan.attenDb > 0.0) || !design.accepted()) return std::nullopt;
    const auto fs = static_cast<double>(p.Fs);
    const auto peak = LargestIn(design.kernel, fs, Stopbands(p));
    // No peak means that the type has no stopband at these corners. A peak of exactly zero is
    // unlimited attenuation, which meets any request and has no finite level to print.
    if (!peak || !(peak->magnitude > 0.0)) return std::nullopt;
    // Measured relative to the gain, so scaling the filter does not change the verdict: gain 2
    // with a stopband peak of 0.002 is 6 - (-54) = 60 dB. With --atten 100, a result of 94 or more
    // passes without a warning.
    const double reached = Decibels(static_cast<double>(p.Gain)) - Decibels(peak->magnitude);
    // Kaiser's formulas themselves miss by a few dB.
    if (reached >= plan.attenDb - 6.0) return std::nullopt;
    char text[256];
    std::snprintf(text, sizeof text,
                  "--atten %g dB: the design stops only %.1f dB below the passband (at %.0f Hz); "
                  "single-precision taps reach no deeper than about that",
                  plan.attenDb, reached, peak->hz);
    return std::string(text);
}

}  // namespace quenzel::cli
