/*
 * Turns a rejected or pointless filter parameter set into advice for the user. RejectionHint picks
 * the advice by the opening words of the library's message and hands the length limit to
 * HistoryHint, which runs trial designs to find a transition width that fits.
 * UselessFilterWarnings looks at the parameters alone, with no message from the library. The
 * trials work on copies, so the caller's parameters stay as they are.
 */
#include "parameter_hints.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace quenzel::cli {

namespace {

bool StartsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

std::string Hz(float v) {
    return FormatFloat(v) + " Hz";
}

// "Fc1 is 3000 Hz (the default)"
std::string Value(const char* name, const std::string& value, const std::string& origin) {
    return std::string(name) + " is " + value + " (" + origin + ")";
}

constexpr int64_t HostHistory = 65536;
constexpr int64_t EngineHistory = int64_t{1} << 24;

std::string HistoryHint(const FilterParameters& p, const FilterOptions& options,
                        const StreamOrigin& stream, const DesignPlan& plan) {
    const std::string channels =
        std::to_string(p.Channels) + " channel" + (p.Channels == 1 ? "" : "s") + " (" +
        options.OriginOf(Field::Channels, stream) + ")";
    if (!plan.hostRule)
        return std::to_string(plan.taps) + " taps x " + channels + " = " +
               std::to_string(int64_t{plan.taps} * p.Channels) + " samples, more than " +
               std::to_string(EngineHistory) + ": give fewer --taps or a smaller --atten";
    // One channel keeps the product as small as it can be, so the design may pass where the full
    // set failed and so reveal its tap count. If even this is refused, the count stays unknown.
    FilterParameters mono = p;
    mono.Channels = 1;
    const FilterDesign one = DesignFilter(mono);
    const std::string taps = one.accepted() ? std::to_string(one.taps()) : "more than 65536";
    // The tap count falls as dF grows: the narrowest transition that fits.
    std::string wider;
    // Zero stands for an unknown product; the text then leaves out both the product and the
    // suggested --df.
    const int64_t span = one.accepted() ? int64_t{one.taps()} * p.Channels : 0;
    if (span > 0) {
        FilterParameters fits = p;
        // Taps fall roughly as 1/dF, so dF is scaled by the overshoot: 40000 taps x 2 channels at
        // 50 Hz make 80000 samples, and 50 * 80000 / 65536 = 61.04 rounds up to 62 Hz.
        fits.dF = std::ceil(p.dF * static_cast<float>(span) / static_cast<float>(HostHistory));
        // The estimate can fall just short, so dF grows by 1 % a try, rounded up to whole Hz (62
        // becomes 63). The 64 tries bound the search, and a width still refused after them is not
        // suggested.
        for (int i = 0; i < 64 && !DesignFilter(fits).accepted(); ++i) fits.dF = std::ceil(fits.dF * 1.01f);
        if (DesignFilter(fits).accepted()) wider = "--df " + FormatFloat(fits.dF) + " or more, ";
    }
    return "dF " + Hz(p.dF) + " (" + options.OriginOf(Field::TransitionWidth, stream) + ") with the " +
           WindowName(p.WindowType) + " window gives " + taps + " taps; x " + channels +
           (span > 0 ? " = " + std::to_string(span) + " samples" : std::string()) + ", more than " +
           std::to_string(HostHistory) + ": give " + wider +
           "or --taps/--atten (up to " + std::to_string(EngineHistory) + " samples)";
}

}  // namespace

// Matches on the start of the message, so a reworded message in the library must be followed here.
// A message that matches none of the tests gives an empty hint.
std::string RejectionHint(const char* m, const FilterParameters& p, const FilterOptions& options,
                          const StreamOrigin& stream, const DesignPlan& plan) {
    const auto origin = [&](Field f) { return options.OriginOf(f, stream); };
    const float half = p.Fs * 0.5f;
    const std::string fs = "Fs " + Hz(p.Fs) + " (" + origin(Field::Fs) + ")";
    if (StartsWith(m, "Wrong first corner")) {
        // Negated so that NaN is caught too. With such a rate no Fc1 can satisfy 0 < Fc1 <= Fs/2,
        // so the rate is blamed instead of the corner.
        if (!(p.Fs > 0.0f)) return fs + " must be above 0 Hz";
        return Value("Fc1", Hz(p.Fc1), origin(Field::Fc1)) + "; with " + fs +
               " it must lie in 0 < Fc1 <= " + Hz(half);
    }
    if (StartsWith(m, "Wrong second corner")) {
        if (!options.Given(Field::Fc2) && !(p.Fc2 > 0.0f))
            return "--type " + TypeName(p.FilterType) + " needs --fc2, the upper corner: " +
                   (p.FilterType == Bandpass ? "above" : "at or above") + " Fc1 " + Hz(p.Fc1) +
                   " and at most " + Hz(half);
        return Value("Fc2", Hz(p.Fc2), origin(Field::Fc2)) + "; it must lie in Fc1 " + Hz(p.Fc1) +
               (p.FilterType == Bandpass ? " < " : " <= ") + "Fc2 <= Fs/2 = " + Hz(half);
    }
    if (StartsWith(m, "Wrong frequency transition width"))
        return Value("dF", Hz(p.dF), origin(Field::TransitionWidth)) + "; with " + fs +
               " it must lie in 20 Hz <= dF <= " + Hz(half);
    if (StartsWith(m, "Wrong sampling frequency")) return fs + " must be above 0 Hz and finite";
    if (StartsWith(m, "Wrong gain"))
        return Value("Gain", FormatFloat(p.Gain), origin(Field::Gain)) + "; it must be above 0 and finite";
    if (StartsWith(m, "Wrong number of channels"))
        return Value("Channels", std::to_string(p.Channels), origin(Field::Channels)) +
               "; it must be at least 1";
    if (StartsWith(m, "Filter too long")) return HistoryHint(p, options, stream, plan);
    // An even count gets its odd neighbour as advice, 100 giving 101; a count below 1 gets none.
    if (StartsWith(m, "Wrong number of taps"))
        return "--taps " + std::to_string(plan.taps) + ": the count must be odd and at least 1" +
               (plan.taps >= 1 ? " (try " + std::to_string(plan.taps + 1) + ")" : std::string());
    if (StartsWith(m, "Wrong Kaiser beta"))
        return "--beta " + FormatFloat(plan.beta) + ": beta must be 0 or more and finite";
    if (StartsWith(m, "Filter cannot be normalised"))
        return Value("Gain", FormatFloat(p.Gain), origin(Field::Gain)) +
               "; scaled to it, the taps are no longer finite numbers: give a smaller gain";
    return "";
}

std::vector<std::string> UselessFilterWarnings(const FilterParameters& p,
                                               const FilterOptions& options,
                                               const StreamOrigin& stream) {
    std::vector<std::string> warnings;
    const float half = p.Fs * 0.5f;
    const auto origin = [&](Field f) { return options.OriginOf(f, stream); };
    const std::string corner = "Fc1 " + Hz(p.Fc1) + " (" + origin(Field::Fc1) + ") is Fs/2 for " +
                               "Fs " + Hz(p.Fs) + " (" + origin(Field::Fs) + ")";
    // At Fs 48000 the limit is 24000 Hz, which still lies in the range that RejectionHint gives
    // for Fc1, so this case gets a warning and not an error.
    if (p.FilterType == Lowpass && p.Fc1 >= half)
        warnings.push_back(corner + ": a lowpass there passes everything; give a lower --fc1");
    if (p.FilterType == Highpass && p.Fc1 >= half)
        warnings.push_back(corner + ": a highpass there stops everything; give a lower --fc1");
    if (p.FilterType == Bandstop && p.Fc1 == p.Fc2)
        warnings.push_back("a bandstop with Fc1 = Fc2 = " + Hz(p.Fc1) +
                           " stops nothing: it only scales by the gain; give --fc2 above --fc1");
    return warnings;
}

}  // namespace quenzel::cli
