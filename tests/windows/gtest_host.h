// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What the Windows host tests on GoogleTest share: the test build of the
// DLLs a program was pointed at, and printf-style failure details.
#pragma once

#include <string>

namespace host {

// The DLL named `name` as this run loads it: by bare name, or from the
// directory given after GoogleTest's own flags (host_main.cpp).
std::string ModulePath(const char* name);

// printf into a string, for `EXPECT_TRUE(c) << Format(...)`.
std::string Format(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));

}  // namespace host
