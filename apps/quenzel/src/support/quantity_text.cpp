// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "support/quantity_text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace quenzel::cli {

namespace {

// tolower needs the value of an unsigned char or EOF, so a negative char is cast first.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The number at the start of `text` and the unit after it (spaces dropped).
std::optional<std::pair<double, std::string>> Split(const std::string& text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return std::nullopt;
    // from_chars takes no '+'; people write one.
    const char* first = text.data() + (text.front() == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    double value = 0.0;
    // Parsing stops at the first character that cannot belong to the number: "3kHz" gives 3 with
    // `end` at the k. "1e999" is an error, while "inf" and "nan" parse and are caught by isfinite.
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
    // Spaces are dropped in front of the unit but not behind it, so "3 " has an empty unit, while
    // "3 Hz " keeps its last space and matches no unit.
    std::string unit(end, last);
    while (!unit.empty() && unit.front() == ' ') unit.erase(unit.begin());
    return std::make_pair(value, Lower(unit));
}

// to_chars writes the shortest text that reads back as the same double, at most 24 characters, and
// no terminator, hence the end pointer.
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
    // Split has lowered the unit, so "3K" and "3 kHz" both come here and give 3000.
    if (unit == "k" || unit == "khz") return value * 1000.0;
    return std::nullopt;
}

std::optional<double> ParseDecibels(const std::string& text) {
    const auto split = Split(text);
    if (!split || !(split->second.empty() || split->second == "db")) return std::nullopt;
    return split->first;
}

std::optional<double> ParseNumber(const std::string& text) {
    const auto split = Split(text);
    if (!split || !split->second.empty()) return std::nullopt;
    return split->first;
}

std::optional<int64_t> ParseCount(const std::string& text) {
    int64_t value = 0;
    const char* first = text.data() + (!text.empty() && text.front() == '+' ? 1 : 0);
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // The number must fill the text: "3.5" stops at the point and "12 " at the space, and both are
    // refused.
    if (error != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

CLI::Validator NumberText() {
    return CLI::Validator(
        [](std::string& text) {
            const auto v = ParseNumber(text);
            // CLI11 takes an empty string as success and other text as the error message. `text`
            // is overwritten after this check, so the message quotes what was typed.
            if (!v) return "'" + text + "' is not a number";
            text = Plain(*v);
            return std::string();
        },
        "NUMBER");
}

CLI::Validator CountText() {
    return CLI::Validator(
        [](std::string& text) {
            const auto v = ParseCount(text);
            // ParseCount reads 64 bits; this keeps the result within int32_t, so 2147483648 parses
            // but is refused.
            if (!v || *v < INT32_MIN || *v > INT32_MAX)
                return "'" + text + "' is not a whole number in range";
            text = std::to_string(*v);
            return std::string();
        },
        "INTEGER");
}

CLI::Validator FrequencyText() {
    return CLI::Validator(
        [](std::string& text) {
            const auto hz = ParseFrequency(text);
            if (!hz) return "'" + text + "' is not a frequency (write 3000, 3000Hz, 3k or 3kHz)";
            // "3k" becomes "3000", but "100k" becomes "1e+05", the shorter spelling, so the option
            // behind this must read a floating-point value.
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

std::string Counted(int64_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace quenzel::cli
