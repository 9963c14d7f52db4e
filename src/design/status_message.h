// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The library's one text for each status, shared by the host library (its
// recorded lastError), the engine's constructors and quenzel_status_message.
#pragma once

#include "quenzel_engine.h"

namespace quenzel {

// Never nullptr: a value outside the enumeration has a text saying so. An
// int, because a C caller may pass any int where C++ may not form such an
// enumeration value.
const char* StatusMessage(int status) noexcept;

// "BAD_FC1", … the header's identifier without QUENZEL_; nullptr out of range.
const char* StatusName(int status) noexcept;

}  // namespace quenzel

// The same, for the engine's C definition of quenzel_status_message.
extern "C" const char* QuenzelStatusText(int status) noexcept;
extern "C" const char* QuenzelStatusIdentifier(int status) noexcept;
