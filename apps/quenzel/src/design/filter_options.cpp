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

#include "support/errors.h"
#include "support/interrupt.h"
#include "support/quantity_text.h"

namespace quenzel::cli {

namespace {

// The library's names, each to its code.
std::map<std::string, int32_t> NamesFrom(const char* (*name)(int32_t), int32_t count) {
    // The map's keys are what NamedValue looks up after lowercasing the user's text, so a name has
    // to be lowercase to be found.
    std::map<std::string, int32_t> names;
    // Codes are taken to run from 0 to count - 1 without gaps; each needs a name, since a null
    // pointer must not reach the std::string key.
    for (int32_t value = 0; value < count; ++value) names.emplace(name(value), value);
    return names;
}

// The same names in code order, for the help: "lowpass, highpass, …".
std::string NameList(const char* (*name)(int32_t), int32_t count) {
    std::string list;
    // The separator goes before each name but the first, so none trails and a count of 0 gives an
    // empty list.
    for (int32_t value = 0; value < count; ++value)
        list += (value > 0 ? ", " : "") + std::string(name(value));
    return list;
}

// NamedValue's lambda keeps a reference to the map it is given, so these maps live at namespace
// scope, where they outlast the validators built from them.
const std::map<std::string, int32_t> TypeNames = NamesFrom(quenzel_type_name, QUENZEL_TYPE_COUNT);
const std::map<std::string, int32_t> WindowNames =
    NamesFrom(quenzel_window_name, QUENZEL_WINDOW_COUNT);

// Six significant digits by default, enough for a message: 21.123456 prints as 21.1235.
// FormatFloat is the one to use where the text must read back as the same value.
std::string Number(double v, const char* format = "%g") {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

}  // namespace

namespace {

// Selects the transform in TransformFor, and with it the plain number that the row's put or
// Request later parses.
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
    // Receives text the transform has already reduced to a number. Null for the design options,
    // which Apply skips and Request reads instead.
    void (*put)(FilterParameters& p, const std::string& text);
    // A function and not a fixed string, because some texts quote the load-time defaults, known
    // only when AddTo runs.
    std::string (*help)(const FilterParameters& defaults);
};

// from_chars ignores the locale, so the decimal point is a dot everywhere. Its error is not looked
// at: the option's transform has already checked the text, and v stays 0 if nothing parses.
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

// Parsing stops at the first character that is not part of an integer. Type, window and phase
// arrive here as the digits NamedValue wrote, not as names.
int32_t AsInt(const std::string& text) {
    int32_t v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// The values go straight into the request's phase, so they must agree with QUENZEL_LINEAR_PHASE
// and QUENZEL_MINIMUM_PHASE. The keys are lowercase because NamedValue lowercases what it looks
// up.
const std::map<std::string, int32_t> PhaseNames = {{"linear", 0}, {"minimum", 1}};

// Each FilterOption needs a row, since ExcludedBy dereferences the slot of every enumerator. A new
// option therefore takes a larger array size here and an enumerator placed before Phase, from
// which the class derives its slot count. The order of rows is the order in which AddTo registers
// the options.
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
         // Decibels of amplitude, hence the 20: 20 dB gives a factor of 10, -6 dB about 0.501, and
         // 0 dB exactly 1. The power is taken in double and narrowed once at the end.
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

// A switch without a default label, so a compiler can warn when a new Kind has no case.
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
    // Reached only by a value outside the enumerators; it keeps every path returning a validator.
    return NumberText();
}

// The enumerator's value is the slot in texts_ and options_. It is independent of the row's
// position in the table, so rows can be reordered for the help without disturbing the lookups.
std::size_t IndexOf(FilterOption option) {
    return static_cast<std::size_t>(option);
}

}  // namespace

// Registers all rows first and pairs up the exclusions in a second pass, because excludes needs
// both options to exist. CLI11 keeps a reference to each texts_ element and writes to it while
// parsing, so this object must stay at the same address until the parse is over.
void FilterOptions::AddTo(CLI::App& app) {
    const FilterParameters d = LoadTimeDefaults();
    const std::string host = "Filter (defaults: the host library's load-time set)";
    const std::string design =
        "Design beyond the host's rule (default: taps from dF, Kaiser beta " +
        FormatFloat(QUENZEL_KAISER_BETA) + ")";
    // Rows with the same group title are listed together in the help, so both titles are built
    // once, before the loop.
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

// Call after AddTo: the pointers in options_ are null until then and are dereferenced here
// unchecked.
void FilterOptions::ExcludedBy(CLI::Option* other) {
    for (CLI::Option* o : options_) {
        o->excludes(other);
        other->excludes(o);
    }
}

bool FilterOptions::Given(FilterOption option) const {
    // The pointer is null before AddTo, which counts as not given, so Apply then returns its
    // argument unchanged.
    const CLI::Option* o = options_[IndexOf(option)];
    return o != nullptr && o->count() > 0;
}

const std::string& FilterOptions::Text(FilterOption option) const {
    // Empty for an option that was not given, which would parse as 0; callers ask Given first to
    // tell that from a typed 0.
    return texts_[IndexOf(option)];
}

FilterParameters FilterOptions::Apply(FilterParameters p) const {
    // Works on the copy passed by value. --gain and --gain-db both write p.Gain, but the exclusion
    // set up in AddTo keeps them from being given together, so the row order does not decide the
    // result.
    for (const Row& row : Rows)
        if (row.put != nullptr && Given(row.option)) row.put(p, Text(row.option));
    return p;
}

bool FilterOptions::Given(Field field) const {
    // A field may have several rows, so --gain-db alone makes Field::Gain given. Fs and Channels
    // have no row and always yield false.
    for (const Row& row : Rows)
        if (row.field == field && Given(row.option)) return true;
    return false;
}

std::string FilterOptions::OriginOf(Field field, const StreamOrigin& stream) const {
    // No row sets Fs or Channels, so their origin has to come from the stream and is answered
    // before the table is searched.
    if (field == Field::Fs) return stream.fs;
    if (field == Field::Channels) return stream.channels;
    // Returns the flag that was really used: a gain set in decibels is reported as "--gain-db",
    // not "--gain".
    for (const Row& row : Rows)
        if (row.field == field && Given(row.option)) return row.flag;
    return "the default";
}

QuenzelDesignRequest FilterOptions::Request(const FilterParameters& p) const {
    // Value-initialised, so what was not given stays zero. The bits in given tell an absent option
    // from a typed zero: --beta 0 leaves beta at 0 but sets QUENZEL_GIVEN_BETA.
    QuenzelDesignRequest r{};
    r.parameters = p;
    const auto put = [&](FilterOption option, uint32_t bit) {
        if (Given(option)) r.given |= bit;
    };
    // parameters always carries a window, the default one included; this bit tells the library
    // whether the user chose it.
    put(FilterOption::Window, QUENZEL_GIVEN_WINDOW);
    put(FilterOption::Taps, QUENZEL_GIVEN_TAP_COUNT);
    put(FilterOption::Beta, QUENZEL_GIVEN_BETA);
    put(FilterOption::Atten, QUENZEL_GIVEN_ATTENUATION);
    if (Given(FilterOption::Taps)) r.tap_count = AsInt(Text(FilterOption::Taps));
    if (Given(FilterOption::Beta)) r.beta = AsFloat(Text(FilterOption::Beta));
    if (Given(FilterOption::Atten)) r.attenuation = AsDouble(Text(FilterOption::Atten));
    // Phase has no bit in given, so the default is written out here.
    r.phase = Given(FilterOption::Phase) ? AsInt(Text(FilterOption::Phase)) : QUENZEL_LINEAR_PHASE;
    return r;
}

// Lets the library resolve the request, turns the refusals that come from contradictory options
// into usage errors, then records what the summary needs. Other refusals stay in plan.status,
// which DesignFor turns into a rejection.
DesignPlan FilterOptions::Plan(FilterParameters& p) const {
    DesignPlan plan;
    plan.request = Request(p);
    QuenzelDesign& d = plan.design;
    QuenzelField field = QUENZEL_FIELD_NONE;
    // field reports which input the library objects to; the window check below uses it to name
    // --atten or --beta in the message.
    plan.status = quenzel_resolve(&plan.request, &d, &field);
    // Set before the early return below, because --phase alone still follows the host's rule for
    // taps and beta.
    plan.minimumPhase = plan.request.phase == QUENZEL_MINIMUM_PHASE;
    const bool taps = Given(FilterOption::Taps);
    const bool beta = Given(FilterOption::Beta);
    const bool atten = Given(FilterOption::Atten);
    const double attenDb = plan.request.attenuation;
    // The refusals of options that contradict each other or cannot give a
    // design are the user's to fix on the command line.
    if (plan.status == QUENZEL_BAD_WINDOW && field != QUENZEL_FIELD_WINDOW)
        throw UsageError(std::string(field == QUENZEL_FIELD_ATTENUATION ? "--atten" : "--beta") +
                         " designs with the Kaiser window; leave out --window " +
                         WindowName(p.WindowType) + " or give --window kaiser");
    // The message quotes the attenuation as typed and the library's own minimum, so the text
    // follows that constant if it changes.
    if (plan.status == QUENZEL_BAD_ATTENUATION)
        throw UsageError("--atten " + Number(attenDb) + ": Kaiser's formulas hold from " +
                         Number(QUENZEL_MIN_ATTENUATION) + " dB up; give at least " +
                         Number(QUENZEL_MIN_ATTENUATION));
    // With --taps the count no longer depends on dF, so this refusal concerns --atten only when it
    // has to work out the count itself.
    if (plan.status == QUENZEL_BAD_DF && atten && !taps)
        throw UsageError("--atten needs 0 < dF <= Fs/2: dF is " + FormatFloat(p.dF) + " Hz, Fs " +
                         FormatFloat(p.Fs) + " Hz");
    // The window the library settled on replaces the one in p, so that text made from p
    // afterwards, as by DescribeFilter, names the window really used.
    p.WindowType = d.window;
    // None of the three options that change the count or the beta was given: hostRule stays true
    // and the description empty.
    if (!taps && !beta && !atten) return plan;
    plan.hostRule = false;
    // A resolved count of 0 means the library gave none; the requested one is then shown, which is
    // itself 0 unless --taps was given.
    plan.taps = d.tap_count != 0 ? d.tap_count : plan.request.tap_count;
    // A typed --beta wins over the beta the library resolved, whether that came from --atten or
    // from the default.
    plan.beta = beta ? plan.request.beta : d.beta;
    if (atten) plan.attenDb = attenDb;  // for the warning when the taps fall short of it
    if (plan.status != QUENZEL_OK && !taps && !atten && d.tap_count == 0) {
        // β alone, refused by the host rule it takes its count from: the
        // rule's verdict, with its message.
        plan.hostRule = true;
        return plan;
    }
    // --taps comes first because it fixes the count even beside --atten, which then only supplies
    // the beta: --taps 101 --atten 60 reads "101 taps (--taps)" followed by a beta marked
    // "(--atten)".
    const std::string how =
        taps    ? std::string("--taps")
        : atten ? "--atten " + Number(attenDb) + " dB within dF " + FormatFloat(p.dF) + " Hz"
                : std::string("from dF");
    plan.description = std::to_string(plan.taps) + " taps (" + how + ")";
    // Beta shapes only the Kaiser window, so --taps with another window is described by its count
    // alone.
    if (p.WindowType == Kaiser)
        plan.description += ", Kaiser beta " + FormatFloat(plan.beta) +
                            (beta    ? " (--beta)"
                             : atten ? " (--atten)"
                                     : " (the host's)");
    return plan;
}

FilterDesign DesignFor(const DesignPlan& plan) {
    FilterDesign design;
    // A copy, because the plan is const and the design call below writes its result into this
    // struct.
    QuenzelDesign d = plan.design;
    // Named so that it lives to the end of the function and spans the library's design call; an
    // unnamed temporary would be gone before it.
    const ExitOnInterrupt designing;
    QuenzelStatus status = plan.status;
    if (status == QUENZEL_OK) {
        // The library writes through a raw pointer, so the kernel is given its full resolved
        // length before the call.
        design.kernel.resize(static_cast<std::size_t>(d.tap_count));
        status = quenzel_design_into(&plan.request, design.kernel.data(), d.tap_count, &d, nullptr);
    }
    // Catches both a plan that was already refused, for which no design was tried, and a design
    // call that failed. The kernel is emptied so that no partly filled taps go out with a
    // rejection.
    if (status != QUENZEL_OK) {
        design.kernel.clear();
        design.status = status;
        design.rejection = quenzel_status_message(status);
        return design;
    }
    design.minimumPhase = d.phase == QUENZEL_MINIMUM_PHASE;
    return design;
}

std::string TypeName(int32_t type) {
    // The library returns null for a code it does not know; the number is shown instead, as in
    // "type 7".
    const char* name = quenzel_type_name(type);
    return name != nullptr ? name : "type " + std::to_string(type);
}

std::string WindowName(int32_t window) {
    const char* name = quenzel_window_name(window);
    return name != nullptr ? name : "window " + std::to_string(window);
}

std::string FormatFloat(float v) {
    char text[32];
    // Without a precision argument to_chars gives the shortest digits that round-trip: 0.1f
    // becomes "0.1" and 3000 stays "3000". It writes no terminator, so the string's length comes
    // from result.ptr.
    const auto result = std::to_chars(text, text + sizeof text, v);
    return std::string(text, result.ptr);
}

std::string DescribeFilter(const FilterParameters& p) {
    std::string text = TypeName(p.FilterType) + ", Fc1 " + FormatFloat(p.Fc1) + " Hz";
    // Only the two band types use a second corner, so Fc2 is left out for the others even when it
    // is set.
    if (p.FilterType == Bandpass || p.FilterType == Bandstop)
        text += ", Fc2 " + FormatFloat(p.Fc2) + " Hz";
    text += ", dF " + FormatFloat(p.dF) + " Hz, gain " + FormatFloat(p.Gain) + ", " +
            WindowName(p.WindowType) + " window";
    return text;
}

}  // namespace quenzel::cli
