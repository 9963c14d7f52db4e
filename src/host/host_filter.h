// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The host library's one process-wide filter, behind the four exports.
#pragma once

#include <cstdint>

#include "design/default_parameters.h"
#include "design/judge.h"
#include "state/filter_state.h"

namespace quenzel {

// Constant-initialised to all zero (its buffers included), so it is zero
// before any load-time code runs, whatever the order of static initialisation.
extern constinit FilterState filterState;

// Installs the load-time set (DefaultParameters) and its 45-tap kernel.
// DllMain on Windows and a load-time constructor elsewhere call it once,
// before any export.
void InitialiseFilterState() noexcept;

}  // namespace quenzel
