// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "support/file_names.h"

#include <algorithm>
#include <cctype>

namespace quenzel::cli {

std::string LowerExtension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // std::tolower is undefined for negative values other than EOF, so a char, which may be
    // signed, goes in as unsigned char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

}  // namespace quenzel::cli
