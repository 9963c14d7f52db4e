// The filter options `filter`, `design` and `demo` share, and their names.
#pragma once

#include <CLI/CLI.hpp>
#include <cctype>
#include <cstdint>
#include <map>
#include <string>

#include "quenzel.h"

namespace quenzel::cli {

class FilterOptions {
public:
    // --type, --fc1, --fc2, --df, --gain, --window on `app`.
    void AddTo(CLI::App& app);
    // `base` with every option given on the command line put in.
    FilterParameters Apply(FilterParameters base) const;

private:
    int32_t type_ = 0;
    int32_t window_ = 0;
    float fc1_ = 0.0f;
    float fc2_ = 0.0f;
    float dF_ = 0.0f;
    float gain_ = 0.0f;
    CLI::Option* typeOption_ = nullptr;
    CLI::Option* windowOption_ = nullptr;
    CLI::Option* fc1Option_ = nullptr;
    CLI::Option* fc2Option_ = nullptr;
    CLI::Option* dFOption_ = nullptr;
    CLI::Option* gainOption_ = nullptr;
};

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
