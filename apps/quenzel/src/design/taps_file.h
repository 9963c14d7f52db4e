// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// A kernel as a file: one value per line with every digit a float needs to
// read back exactly, or a NumPy .npy array of float32 for names ending .npy
// (in any case).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quenzel::cli {

std::string TapsText(const std::vector<float>& taps);
std::string TapsNpy(const std::vector<float>& taps);
// The content for `path`: .npy by its extension, text otherwise.
std::string TapsFileFor(const std::filesystem::path& path, const std::vector<float>& taps);

}  // namespace quenzel::cli
