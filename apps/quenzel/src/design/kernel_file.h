// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Taps from a file the user made: a NumPy .npy array, text (one value per
// line, as --save-taps writes it, or separated by spaces or commas), .csv
// (one column or one row, a header line allowed), or a mono sound file of the
// impulse response, as sox's fir and ffmpeg's afir take one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quenzel::cli {

struct KernelFile {
    std::vector<float> taps;
    // A sound file's sample rate; nothing for the other forms.
    std::optional<int> sampleRate;
};

// Throws a file error naming the file and what is wrong with it.
KernelFile ReadKernelFile(const std::filesystem::path& path);

// The parsers, for content already read.
std::vector<float> TapsFromNpy(const std::string& content, const std::string& name);
std::vector<float> TapsFromText(const std::string& content, const std::string& name, bool csv);

}  // namespace quenzel::cli
