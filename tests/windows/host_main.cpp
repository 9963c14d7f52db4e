// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// main() of the Windows host tests: GoogleTest's flags first, then the
// directory of the DLL build to test, if any (kernel-reference, ...).
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "gtest_host.h"
#include "module_path.h"

namespace {
std::string dllDirectory;
}

namespace host {

std::string ModulePath(const char* name) {
    return ModulePathIn(dllDirectory, name);
}

std::string Format(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

}  // namespace host

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc > 1) dllDirectory = argv[1];
    return RUN_ALL_TESTS();
}
