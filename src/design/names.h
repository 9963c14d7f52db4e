// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The names of the window and filter types, as every surface spells them:
// lower case, looked up without regard to ASCII case.
#pragma once

#include <cstdint>

namespace quenzel {

// nullptr for a code out of range.
const char* WindowName(int32_t window) noexcept;
const char* TypeName(int32_t type) noexcept;

// −1 for an unknown name or nullptr.
int32_t WindowFromName(const char* name) noexcept;
int32_t TypeFromName(const char* name) noexcept;

}  // namespace quenzel
