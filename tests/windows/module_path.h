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

// The directory, if any, is the program's first argument.
inline std::string ModulePath(int argc, char** argv, const char* name) {
    return ModulePathIn(argc < 2 ? std::string() : std::string(argv[1]), name);
}

}  // namespace host
