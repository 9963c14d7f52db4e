// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "design/filter_options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include "design/kaiser_order.h"
#include "support/errors.h"
#include "support/quantity_text.h"

namespace quenzel::cli {

namespace {

// The library's names, each to its code.
std::map<std::string, int32_t> NamesFrom(const char* (*name)(int32_t), int32_t count) {
    std::map<std::string, int32_t> names;
    for (int32_t value = 0; value < count; ++value) names.emplace(name(value), value);
    return names;
}

// The same names in code order, for the help: "lowpass, highpass, …".
std::string NameList(const char* (*name)(int32_t), int32_t count) {
    std::string list;
    for (int32_t value = 0; value < count; ++value)
        list += (value > 0 ? ", " : "") + std::string(name(value));
    return list;
}

const std::map<std::string, int32_t> TypeNames = NamesFrom(quenzel_type_name, QUENZEL_TYPE_COUNT);
const std::map<std::string, int32_t> WindowNames =
    NamesFrom(quenzel_window_name, QUENZEL_WINDOW_COUNT);

std::string Number(double v, const char* format = "%g") {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

}  // namespace

namespace {

enum class Kind { Type, Window, Phase, Frequency, Decibels, Number, Count };

// One row per option: adding an option is adding a row (and, for a design
// option, reading it in Plan).
struct Row {
    FilterOption option;
    const char* flag;
    const char* valueName;
    Kind kind;
    bool design;  // beyond the host's rule, in its own help group
    // The parameter it sets, and how (design options set none).
    std::optional<Field> field;
    void (*put)(FilterParameters& p, const std::string& text);
    std::string (*help)(const FilterParameters& defaults);
};

float AsFloat(const std::string& text) {
    float v = 0.0f;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

double AsDouble(const std::string& text) {
    double v = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

int32_t AsInt(const std::string& text) {
    int32_t v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

const std::map<std::string, int32_t> PhaseNames = {{"linear", 0}, {"minimum", 1}};

const std::array<Row, 11> Rows = {{
    {FilterOption::Type, "--type", "TYPE", Kind::Type, false, Field::Type,
     [](FilterParameters& p, const std::string& t) { p.FilterType = AsInt(t); },
     [](const FilterParameters& d) {
         return "Response type: " + NameList(quenzel_type_name, QUENZEL_TYPE_COUNT) + " (default " +
                TypeName(d.FilterType) + ")";
     }},
    {FilterOption::Fc1, "--fc1", "HZ", Kind::Frequency, false, Field::Fc1,
     [](FilterParameters& p, const std::string& t) { p.Fc1 = AsFloat(t); },
     [](const FilterParameters& d) {
         return "First corner frequency: 3000, 3000Hz, 3k, 3kHz (default " + FormatFloat(d.Fc1) +
                " Hz)";
     }},
    {FilterOption::Fc2, "--fc2", "HZ", Kind::Frequency, false, Field::Fc2,
     [](FilterParameters& p, const std::string& t) { p.Fc2 = AsFloat(t); },
     [](const FilterParameters& d) {
         return "Second corner frequency, needed by bandpass and bandstop (default " +
                FormatFloat(d.Fc2) + ", unset)";
     }},
    {FilterOption::TransitionWidth, "--df", "HZ", Kind::Frequency, false, Field::TransitionWidth,
     [](FilterParameters& p, const std::string& t) { p.dF = AsFloat(t); },
     [](const FilterParameters& d) {
         return "Transition width; sets the tap count unless --taps does (default " +
                FormatFloat(d.dF) + " Hz)";
     }},
    {FilterOption::Gain, "--gain", "G", Kind::Number, false, Field::Gain,
     [](FilterParameters& p, const std::string& t) { p.Gain = AsFloat(t); },
     [](const FilterParameters& d) {
         return "Passband gain, a linear factor (default " + FormatFloat(d.Gain) + ")";
     }},
    {FilterOption::GainDb, "--gain-db", "DB", Kind::Decibels, false, Field::Gain,
     [](FilterParameters& p, const std::string& t) {
         p.Gain = static_cast<float>(std::pow(10.0, AsDouble(t) / 20.0));
     },
     [](const FilterParameters&) {
         return std::string("Passband gain in dB: -6, -6dB (default 0 dB)");
     }},
    {FilterOption::Window, "--window", "WINDOW", Kind::Window, false, Field::Window,
     [](FilterParameters& p, const std::string& t) { p.WindowType = AsInt(t); },
     [](const FilterParameters& d) {
         return "Window: " + NameList(quenzel_window_name, QUENZEL_WINDOW_COUNT) + " (default " +
                WindowName(d.WindowType) + ")";
     }},
    {FilterOption::Taps, "--taps", "N", Kind::Count, true, std::nullopt, nullptr,
     [](const FilterParameters&) {
         return std::string("Odd tap count, instead of the one dF gives (default: from dF)");
     }},
    {FilterOption::Beta, "--beta", "B", Kind::Number, true, std::nullopt, nullptr,
     [](const FilterParameters&) {
         return "Kaiser window beta, 0 to " + FormatFloat(QUENZEL_MAX_KAISER_BETA) + " (default " +
                FormatFloat(QUENZEL_KAISER_BETA) + ", or from --atten)";
     }},
    {FilterOption::Atten, "--atten", "DB", Kind::Decibels, true, std::nullopt, nullptr,
     [](const FilterParameters&) {
         return std::string(
             "Stopband attenuation to reach within dF: taps and beta by Kaiser's "
             "formulas, Kaiser window (default: none)");
     }},
    {FilterOption::Phase, "--phase", "PHASE", Kind::Phase, true, std::nullopt, nullptr,
     [](const FilterParameters&) {
         return std::string(
             "linear: the design's delay of (taps-1)/2 frames; minimum: the same "
             "magnitude with nearly no delay, the phase no longer linear (default linear)");
     }},
}};

CLI::Validator TransformFor(Kind kind) {
    switch (kind) {
    case Kind::Type: return NamedValue(TypeNames, "type");
    case Kind::Window: return NamedValue(WindowNames, "window");
    case Kind::Phase: return NamedValue(PhaseNames, "phase");
    case Kind::Frequency: return FrequencyText();
    case Kind::Decibels: return DecibelText();
    case Kind::Number: return NumberText();
    case Kind::Count: return CountText();
    }
    return NumberText();
}

std::size_t IndexOf(FilterOption option) {
    return static_cast<std::size_t>(option);
}

}  // namespace

void FilterOptions::AddTo(CLI::App& app) {
    const FilterParameters d = LoadTimeDefaults();
    const std::string host = "Filter (defaults: the host library's load-time set)";
    const std::string design =
        "Design beyond the host's rule (default: taps from dF, Kaiser beta " +
        FormatFloat(QUENZEL_KAISER_BETA) + ")";
    for (const Row& row : Rows) {
        const std::size_t i = IndexOf(row.option);
        options_[i] = app.add_option(row.flag, texts_[i], row.help(d))
                          ->transform(TransformFor(row.kind))
                          ->option_text(row.valueName)
                          ->group(row.design ? design : host);
    }
    // Two ways to say one gain.
    for (const Row& row : Rows)
        for (const Row& other : Rows)
            if (&row != &other && row.field && row.field == other.field)
                options_[IndexOf(row.option)]->excludes(options_[IndexOf(other.option)]);
}

void FilterOptions::ExcludedBy(CLI::Option* other) {
    for (CLI::Option* o : options_) {
        o->excludes(other);
        other->excludes(o);
    }
}

bool FilterOptions::Given(FilterOption option) const {
    const CLI::Option* o = options_[IndexOf(option)];
    return o != nullptr && o->count() > 0;
}

const std::string& FilterOptions::Text(FilterOption option) const {
    return texts_[IndexOf(option)];
}

FilterParameters FilterOptions::Apply(FilterParameters p) const {
    for (const Row& row : Rows)
        if (row.put != nullptr && Given(row.option)) row.put(p, Text(row.option));
    return WithImpliedWindow(p);
}

FilterParameters FilterOptions::WithImpliedWindow(FilterParameters p) const {
    if (!Given(FilterOption::Window) && (Given(FilterOption::Atten) || Given(FilterOption::Beta)))
        p.WindowType = Kaiser;
    return p;
}

bool FilterOptions::Given(Field field) const {
    for (const Row& row : Rows)
        if (row.field == field && Given(row.option)) return true;
    return false;
}

std::string FilterOptions::OriginOf(Field field, const StreamOrigin& stream) const {
    if (field == Field::Fs) return stream.fs;
    if (field == Field::Channels) return stream.channels;
    for (const Row& row : Rows)
        if (row.field == field && Given(row.option)) return row.flag;
    return "the default";
}

DesignPlan FilterOptions::Plan(const FilterParameters& p) const {
    DesignPlan plan;
    plan.minimumPhase = Given(FilterOption::Phase) && AsInt(Text(FilterOption::Phase)) == 1;
    const bool taps = Given(FilterOption::Taps);
    const bool beta = Given(FilterOption::Beta);
    const bool atten = Given(FilterOption::Atten);
    const double attenDb = atten ? AsDouble(Text(FilterOption::Atten)) : 0.0;
    if (!taps && !beta && !atten) return plan;
    if ((beta || atten) && p.WindowType != Kaiser)
        throw UsageError(std::string(atten ? "--atten" : "--beta") +
                         " designs with the Kaiser window; leave out --window " +
                         WindowName(p.WindowType) + " or give --window kaiser");
    plan.hostRule = false;
    std::string how;
    if (atten) {
        const auto order =
            KaiserOrderFor(attenDb, static_cast<double>(p.dF), static_cast<double>(p.Fs));
        if (!order) {
            if (!(attenDb >= 8.0))
                throw UsageError("--atten " + Number(attenDb) +
                                 ": Kaiser's formulas hold from 8 dB up; give at least 8");
            throw UsageError("--atten needs 0 < dF <= Fs/2: dF is " + FormatFloat(p.dF) +
                             " Hz, Fs " + FormatFloat(p.Fs) + " Hz");
        }
        plan.taps = order->taps;
        plan.beta = static_cast<float>(order->beta);
        how = "--atten " + Number(attenDb) + " dB within dF " + FormatFloat(p.dF) + " Hz";
    }
    if (taps) plan.taps = AsInt(Text(FilterOption::Taps));
    if (beta) plan.beta = AsFloat(Text(FilterOption::Beta));
    if (!atten && !taps) {
        // --beta alone: the count the host's rule gives for this dF (in mono,
        // since the explicit design's history is larger). A set the rule
        // rejects for another reason is left to it, with its message.
        FilterParameters mono = p;
        mono.Channels = 1;
        const FilterDesign host = DesignFilter(mono);
        if (!host.accepted()) {
            DesignPlan rejected;
            rejected.minimumPhase = plan.minimumPhase;
            return rejected;
        }
        plan.taps = host.taps();
    }
    plan.description = std::to_string(plan.taps) + " taps (" +
                       (taps    ? std::string("--taps")
                        : atten ? how
                                : std::string("from dF")) +
                       ")";
    if (p.WindowType == Kaiser)
        plan.description += ", Kaiser beta " + FormatFloat(plan.beta) +
                            (beta    ? " (--beta)"
                             : atten ? " (--atten)"
                                     : " (the host's)");
    return plan;
}

FilterDesign DesignFor(const FilterParameters& p, const DesignPlan& plan) {
    FilterDesign design = plan.hostRule ? DesignFilter(p) : DesignFilter(p, plan.taps, plan.beta);
    if (plan.minimumPhase && design.accepted())
        return MinimumPhaseOf(std::move(design), p.Channels);
    return design;
}

std::string TypeName(int32_t type) {
    const char* name = quenzel_type_name(type);
    return name != nullptr ? name : "type " + std::to_string(type);
}

std::string WindowName(int32_t window) {
    const char* name = quenzel_window_name(window);
    return name != nullptr ? name : "window " + std::to_string(window);
}

std::string FormatFloat(float v) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, v);
    return std::string(text, result.ptr);
}

std::string DescribeFilter(const FilterParameters& p) {
    std::string text = TypeName(p.FilterType) + ", Fc1 " + FormatFloat(p.Fc1) + " Hz";
    if (p.FilterType == Bandpass || p.FilterType == Bandstop)
        text += ", Fc2 " + FormatFloat(p.Fc2) + " Hz";
    text += ", dF " + FormatFloat(p.dF) + " Hz, gain " + FormatFloat(p.Gain) + ", " +
            WindowName(p.WindowType) + " window";
    return text;
}

}  // namespace quenzel::cli
