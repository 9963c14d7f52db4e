/*
 * Reads frequencies and levels as people type them and turns them into plain numbers for the
 * command line parser. Split separates the number from a lower-cased unit, ParseFrequency and
 * ParseDecibels decide which units count, and the two validators wrap them for CLI11, replacing
 * the option's text with the result.
 */
#include "quantity_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace quenzel::cli {

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The number at the start of `text` and the unit after it (spaces dropped).
std::optional<std::pair<double, std::string>> Split(const std::string& text) {
    // strtod would skip leading blanks, so they are refused here.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Refuses text without a number, and also inf, nan and values too large for a double, which
    // strtod accepts.
    if (end == text.c_str() || !std::isfinite(value)) return std::nullopt;
    std::string unit(end);
    while (!unit.empty() && unit.front() == ' ') unit.erase(unit.begin());
    return std::make_pair(value, Lower(unit));
}

// to_chars gives the shortest text that reads back as the same double, whatever the locale.
std::string Plain(double v) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, v);
    return std::string(text, result.ptr);
}

}  // namespace

std::optional<double> ParseFrequency(const std::string& text) {
    const auto split = Split(text);
    if (!split) return std::nullopt;
    const auto& [value, unit] = *split;
    if (unit.empty() || unit == "hz") return value;
    if (unit == "k" || unit == "khz") return value * 1000.0;
    return std::nullopt;
}

std::optional<double> ParseDecibels(const std::string& text) {
    const auto split = Split(text);
    if (!split || !(split->second.empty() || split->second == "db")) return std::nullopt;
    return split->first;
}

CLI::Validator FrequencyText() {
    return CLI::Validator(
        [](std::string& text) {
            const auto hz = ParseFrequency(text);
            if (!hz) return "'" + text + "' is not a frequency (write 3000, 3000Hz, 3k or 3kHz)";
            // The option's later conversion sees only a number: '3 kHz' becomes 3000. An empty
            // return tells CLI11 the text is valid.
            text = Plain(*hz);
            return std::string();
        },
        "HZ");
}

CLI::Validator DecibelText() {
    return CLI::Validator(
        [](std::string& text) {
            const auto db = ParseDecibels(text);
            if (!db) return "'" + text + "' is not a level in dB (write -6 or -6dB)";
            text = Plain(*db);
            return std::string();
        },
        "DB");
}

}  // namespace quenzel::cli
