// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Where a Windows host test finds the DLL it tests.
#pragma once

#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace host {

// The module a test loads: by bare name, as a host finds it through the
// loader's search, or, given a directory (a test build of the DLL), that
// subdirectory of the program's own directory.
inline std::string ModulePathIn(const std::string& directory, const char* name) {
    if (directory.empty()) return name;
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string path(program);
    path.erase(path.find_last_of("\\/") + 1);
    return path + directory + "\\" + name;
}

}  // namespace host
