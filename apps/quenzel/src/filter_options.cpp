/*
 * Turns the shared filter options into a parameter set and, when asked, an explicit design. AddTo
 * registers the options and must run first, because the other methods ask the stored option
 * pointers whether an option was given. Apply overlays the given values on a base set, and Plan
 * uses the resulting set, with Fs known, to settle tap count and beta. DesignFor then picks the
 * engine call that fits the plan. The free functions put values into words for messages and help.
 */
#include "filter_options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>

#include "errors.h"
#include "kaiser_order.h"
#include "quantity_text.h"

namespace quenzel::cli {

namespace {

// Read in both directions: name to value when parsing, and value to name through NameOf. Two names
// for one value would print as whichever sorts first.
const std::map<std::string, int32_t> TypeNames = {
    {"lowpass", Lowpass}, {"highpass", Highpass}, {"bandpass", Bandpass}, {"bandstop", Bandstop}};
const std::map<std::string, int32_t> WindowNames = {{"hamming", Hamming},
                                                    {"hann", Hann},
                                                    {"blackman", Blackman},
                                                    {"rectangular", Rectangular},
                                                    {"kaiser", Kaiser}};

// Searches by value. A number that is not listed still gives printable text, such as "type 7",
// rather than failing.
std::string NameOf(const std::map<std::string, int32_t>& names, int32_t value) {
    for (const auto& [name, v] : names)
        if (v == value) return name;
    return "type " + std::to_string(value);
}

std::string Number(double v, const char* format = "%g") {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

}  // namespace

void FilterOptions::AddTo(CLI::App& app) {
    // These defaults only feed the help text. The members bound to the options keep their own
    // initial values, and Apply takes the real defaults from its argument.
    const FilterParameters d = LoadTimeDefaults();
    const std::string group = "Filter (defaults: the host library's load-time set)";
    typeOption_ = app.add_option("--type", type_,
                                 "Response type: lowpass, highpass, bandpass, bandstop (default " +
                                     TypeName(d.FilterType) + ")")
                      ->transform(NamedValue(TypeNames, "type"))
                      ->option_text("TYPE")
                      ->group(group);
    fc1Option_ = app.add_option("--fc1", fc1_,
                                "First corner frequency: 3000, 3000Hz, 3k, 3kHz (default " +
                                    FormatFloat(d.Fc1) + " Hz)")
                     ->transform(FrequencyText())
                     ->option_text("HZ")
                     ->group(group);
    fc2Option_ = app.add_option("--fc2", fc2_,
                                "Second corner frequency, needed by bandpass and bandstop "
                                "(default " + FormatFloat(d.Fc2) + ", unset)")
                     ->transform(FrequencyText())
                     ->option_text("HZ")
                     ->group(group);
    dFOption_ = app.add_option("--df", dF_,
                               "Transition width; sets the tap count unless --taps does (default " +
                                   FormatFloat(d.dF) + " Hz)")
                    ->transform(FrequencyText())
                    ->option_text("HZ")
                    ->group(group);
    gainOption_ = app.add_option("--gain", gain_,
                                 "Passband gain, a linear factor (default " + FormatFloat(d.Gain) + ")")
                      ->option_text("G")
                      ->group(group);
    // Both gain options write the same field in Apply, so giving the two together is refused at
    // parsing.
    gainDbOption_ = app.add_option("--gain-db", gainDb_, "Passband gain in dB: -6, -6dB (default 0 dB)")
                        ->transform(DecibelText())
                        ->option_text("DB")
                        ->excludes(gainOption_)
                        ->group(group);
    gainOption_->excludes(gainDbOption_);
    windowOption_ = app.add_option("--window", window_,
                                   "Window: hamming, hann, blackman, rectangular, kaiser (default " +
                                       WindowName(d.WindowType) + ")")
                        ->transform(NamedValue(WindowNames, "window"))
                        ->option_text("WINDOW")
                        ->group(group);

    const std::string design = "Design beyond the host's rule (default: taps from dF, Kaiser beta 6.76)";
    tapsOption_ = app.add_option("--taps", taps_, "Odd tap count, instead of the one dF gives (default: from dF)")
                      ->option_text("N")
                      ->group(design);
    betaOption_ = app.add_option("--beta", beta_,
                                 "Kaiser window beta (default 6.76, or from --atten)")
                      ->option_text("B")
                      ->group(design);
    attenOption_ = app.add_option("--atten", atten_,
                                  "Stopband attenuation to reach within dF: taps and beta by "
                                  "Kaiser's formulas, Kaiser window (default: none)")
                       ->transform(DecibelText())
                       ->option_text("DB")
                       ->group(design);
}

// An option is judged given by its count, not by its value, so an explicit --gain 0 is put in
// while an absent option leaves the base value alone.
FilterParameters FilterOptions::Apply(FilterParameters p) const {
    if (typeOption_->count() > 0) p.FilterType = type_;
    if (windowOption_->count() > 0) p.WindowType = window_;
    if (fc1Option_->count() > 0) p.Fc1 = fc1_;
    if (fc2Option_->count() > 0) p.Fc2 = fc2_;
    if (dFOption_->count() > 0) p.dF = dF_;
    if (gainOption_->count() > 0) p.Gain = gain_;
    // Amplitude decibels: -6 dB gives 10^(-0.3), about 0.501, and 0 dB gives 1.
    if (gainDbOption_->count() > 0) p.Gain = static_cast<float>(std::pow(10.0, gainDb_ / 20.0));
    return WithImpliedWindow(p);
}

// --atten and --beta both describe a Kaiser window, so either one selects it unless --window was
// given. An explicit window is kept here, and Plan refuses it if it is not Kaiser.
FilterParameters FilterOptions::WithImpliedWindow(FilterParameters p) const {
    if (windowOption_->count() == 0 && (attenOption_->count() > 0 || betaOption_->count() > 0))
        p.WindowType = Kaiser;
    return p;
}

bool FilterOptions::Given(Field field) const {
    switch (field) {
    case Field::Type: return typeOption_->count() > 0;
    case Field::Window: return windowOption_->count() > 0;
    case Field::Fc1: return fc1Option_->count() > 0;
    case Field::Fc2: return fc2Option_->count() > 0;
    case Field::TransitionWidth: return dFOption_->count() > 0;
    case Field::Gain: return gainOption_->count() > 0 || gainDbOption_->count() > 0;
    // No filter option sets these two, so they never count as given; OriginOf takes their origin
    // from the stream instead.
    case Field::Fs:
    case Field::Channels: return false;
    }
    return false;
}

// Names the spelling that was used, so a gain can come back as --gain-db or as --gain.
std::string FilterOptions::OriginOf(Field field, const StreamOrigin& stream) const {
    switch (field) {
    case Field::Type: return Given(field) ? "--type" : "the default";
    case Field::Window: return Given(field) ? "--window" : "the default";
    case Field::Fc1: return Given(field) ? "--fc1" : "the default";
    case Field::Fc2: return Given(field) ? "--fc2" : "the default";
    case Field::TransitionWidth: return Given(field) ? "--df" : "the default";
    case Field::Gain:
        return gainDbOption_->count() > 0 ? "--gain-db" : gainOption_->count() > 0 ? "--gain" : "the default";
    case Field::Fs: return stream.fs;
    case Field::Channels: return stream.channels;
    }
    return "the default";
}

// Lets --atten fill both tap count and beta, then lets --taps and --beta overrule one each. With
// --atten 60 --taps 101, beta comes from the 60 dB and the count is 101. With none of the three
// given, the plan is returned as constructed.
DesignPlan FilterOptions::Plan(const FilterParameters& p) const {
    DesignPlan plan;
    const bool taps = tapsOption_->count() > 0;
    const bool beta = betaOption_->count() > 0;
    const bool atten = attenOption_->count() > 0;
    if (!taps && !beta && !atten) return plan;
    // For a set that came through Apply, this fires only when --window named another window,
    // because leaving it out would have implied Kaiser. --taps alone is not tied to a window.
    if ((beta || atten) && p.WindowType != Kaiser)
        throw UsageError(std::string(atten ? "--atten" : "--beta") +
                         " designs with the Kaiser window; leave out --window " +
                         WindowName(p.WindowType) + " or give --window kaiser");
    plan.hostRule = false;
    std::string how;
    if (atten) {
        const auto order = KaiserOrderFor(atten_, static_cast<double>(p.dF), static_cast<double>(p.Fs));
        if (!order) {
            // An empty order carries no reason, so the reason is worked out here. The negated
            // comparison also catches a NaN attenuation; whatever passes it is put down to dF.
            if (!(atten_ >= 8.0))
                throw UsageError("--atten " + Number(atten_) +
                                 ": Kaiser's formulas hold from 8 dB up; give at least 8");
            throw UsageError("--atten needs 0 < dF <= Fs/2: dF is " + FormatFloat(p.dF) +
                             " Hz, Fs " + FormatFloat(p.Fs) + " Hz");
        }
        plan.taps = order->taps;
        plan.beta = static_cast<float>(order->beta);
        how = "--atten " + Number(atten_) + " dB within dF " + FormatFloat(p.dF) + " Hz";
    }
    if (taps) plan.taps = taps_;
    if (beta) plan.beta = beta_;
    if (!atten && !taps) {
        // --beta alone: the count the host's rule gives for this dF (in mono,
        // since the explicit design's history is larger). A set the rule
        // rejects for another reason is left to it, with its message.
        FilterParameters mono = p;
        mono.Channels = 1;
        const FilterDesign host = DesignFilter(mono);
        // A fresh plan is returned because hostRule is already false in the current one.
        if (!host.accepted()) return DesignPlan{};
        plan.taps = host.taps();
    }
    // The text says where each number came from: --atten 60 --taps 101 gives "101 taps (--taps)"
    // followed by a beta marked "(--atten)".
    plan.description = std::to_string(plan.taps) + " taps (" +
                       (taps ? std::string("--taps") : atten ? how : std::string("from dF")) + ")";
    if (p.WindowType == Kaiser)
        plan.description += ", Kaiser beta " + FormatFloat(plan.beta) +
                            (beta ? " (--beta)" : atten ? " (--atten)" : " (the host's)");
    return plan;
}

FilterDesign DesignFor(const FilterParameters& p, const DesignPlan& plan) {
    return plan.hostRule ? DesignFilter(p) : DesignFilter(p, plan.taps, plan.beta);
}

std::string TypeName(int32_t type) {
    return NameOf(TypeNames, type);
}

std::string WindowName(int32_t window) {
    return NameOf(WindowNames, window);
}

// to_chars writes no terminating NUL, so the string ends at result.ptr. The shortest form of a
// float fits well within 32 bytes: 0.1f gives "0.1", not "0.100000001".
std::string FormatFloat(float v) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, v);
    return std::string(text, result.ptr);
}

std::string DescribeFilter(const FilterParameters& p) {
    std::string text = TypeName(p.FilterType) + ", Fc1 " + FormatFloat(p.Fc1) + " Hz";
    // Only the two band types have a second corner, so a leftover Fc2 is not shown for lowpass or
    // highpass.
    if (p.FilterType == Bandpass || p.FilterType == Bandstop)
        text += ", Fc2 " + FormatFloat(p.Fc2) + " Hz";
    text += ", dF " + FormatFloat(p.dF) + " Hz, gain " + FormatFloat(p.Gain) + ", " +
            WindowName(p.WindowType) + " window";
    return text;
}

}  // namespace quenzel::cli
