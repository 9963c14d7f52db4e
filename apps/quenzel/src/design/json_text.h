// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Pieces of JSON text: strings escaped, numbers that read back exactly.
#pragma once

#include <string>
#include <vector>

namespace quenzel::cli {

std::string JsonString(const std::string& text);
// Shortest round-trip digits; null for NaN and infinities, which JSON lacks.
std::string JsonNumber(double v);
std::string JsonArray(const std::vector<double>& values);

}  // namespace quenzel::cli
