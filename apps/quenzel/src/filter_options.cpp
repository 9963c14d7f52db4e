#include "filter_options.h"

#include <charconv>
#include <map>

namespace quenzel::cli {

namespace {

const std::map<std::string, int32_t> TypeNames = {
    {"lowpass", Lowpass}, {"highpass", Highpass}, {"bandpass", Bandpass}, {"bandstop", Bandstop}};
const std::map<std::string, int32_t> WindowNames = {{"hamming", Hamming},
                                                    {"hann", Hann},
                                                    {"blackman", Blackman},
                                                    {"rectangular", Rectangular},
                                                    {"kaiser", Kaiser}};

std::string NameOf(const std::map<std::string, int32_t>& names, int32_t value) {
    for (const auto& [name, v] : names)
        if (v == value) return name;
    return "type " + std::to_string(value);
}

}  // namespace

void FilterOptions::AddTo(CLI::App& app) {
    const std::string group = "Filter (defaults: the library's load-time set)";
    typeOption_ =
        app.add_option("--type", type_, "Response type: lowpass, highpass, bandpass, bandstop")
            ->transform(NamedValue(TypeNames, "type"))
            ->option_text("TYPE")
            ->group(group);
    fc1Option_ = app.add_option("--fc1", fc1_, "First corner frequency, Hz")
                     ->option_text("HZ")
                     ->group(group);
    fc2Option_ = app.add_option("--fc2", fc2_, "Second corner frequency, Hz (bandpass, bandstop)")
                     ->option_text("HZ")
                     ->group(group);
    dFOption_ = app.add_option("--df", dF_, "Transition width, Hz (sets the tap count)")
                    ->option_text("HZ")
                    ->group(group);
    gainOption_ = app.add_option("--gain", gain_, "Passband gain, a linear factor")
                      ->option_text("G")
                      ->group(group);
    windowOption_ =
        app.add_option("--window", window_, "Window: hamming, hann, blackman, rectangular, kaiser")
            ->transform(NamedValue(WindowNames, "window"))
            ->option_text("WINDOW")
            ->group(group);
}

FilterParameters FilterOptions::Apply(FilterParameters p) const {
    if (typeOption_->count() > 0) p.FilterType = type_;
    if (windowOption_->count() > 0) p.WindowType = window_;
    if (fc1Option_->count() > 0) p.Fc1 = fc1_;
    if (fc2Option_->count() > 0) p.Fc2 = fc2_;
    if (dFOption_->count() > 0) p.dF = dF_;
    if (gainOption_->count() > 0) p.Gain = gain_;
    return p;
}

std::string TypeName(int32_t type) {
    return NameOf(TypeNames, type);
}

std::string WindowName(int32_t window) {
    return NameOf(WindowNames, window);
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
