// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Numbers as people write them on a command line: 3k, 3kHz, 2500 Hz, -6dB.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>

namespace quenzel::cli {

// Hz: a number, optionally followed by Hz, k or kHz (any case, a space
// allowed before the unit). Nothing when the text is none of these.
std::optional<double> ParseFrequency(const std::string& text);

// dB: a number, optionally followed by dB.
std::optional<double> ParseDecibels(const std::string& text);

// A plain number, and a whole one (read with from_chars, so in any locale).
std::optional<double> ParseNumber(const std::string& text);
std::optional<int64_t> ParseCount(const std::string& text);

// "1 frame", "2 frames": a count and its noun, plural unless the count is 1.
std::string Counted(int64_t count, const std::string& noun);

// Transforms for CLI11 that turn such text into the plain number.
CLI::Validator FrequencyText();
CLI::Validator DecibelText();
CLI::Validator NumberText();
CLI::Validator CountText();

}  // namespace quenzel::cli
