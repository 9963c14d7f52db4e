// Where a Windows host test finds the DLL it tests.
#pragma once

#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace host {

// The module a test loads: by bare name, as a host finds it through the
// loader's search, or, given a directory on the command line (a test build
// of the DLL), that subdirectory of the program's own directory.
inline std::string ModulePath(int argc, char** argv, const char* name) {
    if (argc < 2) return name;
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    std::string path(program);
    path.erase(path.find_last_of("\\/") + 1);
    return path + argv[1] + "\\" + name;
}

}  // namespace host
