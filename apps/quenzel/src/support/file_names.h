// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What a file's name tells: its extension, in one case.
#pragma once

#include <filesystem>
#include <string>

namespace quenzel::cli {

// ".npy" for "T.NPY", "" for "dir.d/name" or ".hidden".
std::string LowerExtension(const std::filesystem::path& path);

}  // namespace quenzel::cli
