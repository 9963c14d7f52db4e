// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The filter options `filter` and `design` share, where each value came
// from, and how they turn into a design.
#pragma once

#include <CLI/CLI.hpp>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "design/filter_design.h"
#include "quenzel.h"
#include "quenzel_engine.h"

namespace quenzel::cli {

// The Kaiser beta of the host's rule, which --taps keeps unless --beta or
// --atten says otherwise.
inline constexpr float HostKaiserBeta = QUENZEL_KAISER_BETA;

enum class Field { Type, Window, Fc1, Fc2, TransitionWidth, Gain, Fs, Channels };

// Where Fs and Channels came from, as the user would name it: "IN", "--fs".
struct StreamOrigin {
    std::string fs = "the default";
    std::string channels = "the default";
};

// How the kernel is made: the host's rule (taps from dF, QUENZEL_KAISER_BETA), or an
// explicit count and beta from --taps, --beta and --atten.
struct DesignPlan {
    // What the options ask the library for, and its answer.
    QuenzelDesignRequest request{};
    QuenzelStatus status = QUENZEL_OK;
    QuenzelDesign design{};
    bool hostRule = true;
    int32_t taps = 0;
    float beta = HostKaiserBeta;
    std::string description;  // empty for the host's rule
    // --phase minimum: the design's magnitude with its energy first.
    bool minimumPhase = false;
    // --atten: the stopband level asked for, in dB below the passband.
    double attenDb = 0.0;
};

// The options, one row each in the table of filter_options.cpp.
enum class FilterOption {
    Type,
    Fc1,
    Fc2,
    TransitionWidth,
    Gain,
    GainDb,
    Window,
    Taps,
    Beta,
    Atten,
    Phase
};

class FilterOptions {
public:
    // Every option of the table on `app`.
    void AddTo(CLI::App& app);
    // None of these options may be given with `other` (which designs no filter).
    void ExcludedBy(CLI::Option* other);
    // `base` with every option given on the command line put in.
    FilterParameters Apply(FilterParameters base) const;
    // How the value of `field` was set: "--fc1", "the default" (Fs and
    // Channels from `stream`).
    std::string OriginOf(Field field, const StreamOrigin& stream) const;
    bool Given(Field field) const;
    bool Given(FilterOption option) const;
    // The plan for `p` (after Apply), as the library resolves the options;
    // `p` gets the window the design uses (Kaiser for --atten and --beta).
    // Throws a usage error for options that contradict each other or cannot
    // give a design.
    DesignPlan Plan(FilterParameters& p) const;
    // The library's request for `p` and the options given.
    QuenzelDesignRequest Request(const FilterParameters& p) const;

private:
    static constexpr std::size_t Count = static_cast<std::size_t>(FilterOption::Phase) + 1;
    // The text of each option as its transform left it: a plain number.
    const std::string& Text(FilterOption option) const;

    std::array<std::string, Count> texts_{};
    std::array<CLI::Option*, Count> options_{};
};

// The kernel `plan` describes, designed into an array (no filter made).
FilterDesign DesignFor(const DesignPlan& plan);

// A transform for an option taking one of `names` in any case: the name is
// replaced by its value's digits, or the option fails listing the names.
template <class Value>
CLI::Validator NamedValue(const std::map<std::string, Value>& names, const std::string& what) {
    return CLI::Validator(
        [&names, what](std::string& text) {
            std::string key = text;
            for (char& ch : key)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            const auto it = names.find(key);
            if (it == names.end()) {
                std::string known;
                for (const auto& [name, value] : names) known += (known.empty() ? "" : ", ") + name;
                return "unknown " + what + " '" + text + "' (known: " + known + ")";
            }
            text = std::to_string(static_cast<int>(it->second));
            return std::string();
        },
        what);
}

std::string TypeName(int32_t type);
std::string WindowName(int32_t window);
// "lowpass, Fc1 3000 Hz, dF 2000 Hz, gain 1, rectangular window"
std::string DescribeFilter(const FilterParameters& p);
// Shortest text that reads back as the same float.
std::string FormatFloat(float v);

}  // namespace quenzel::cli
