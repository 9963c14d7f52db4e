// The host library's one process-wide filter, behind the four exports.
#pragma once

#include <cstdint>

#include "design/judge.h"
#include "state/filter_state.h"

namespace quenzel {

// Constant-initialised to all zero (its buffers included), so it is zero
// before any load-time code runs, whatever the order of static initialisation.
extern constinit FilterState filterState;

// The load-time default set: a 3 kHz rectangular-window lowpass at 44.1 kHz.
FilterParameters DefaultParameters() noexcept;

// Installs the default set and its 45-tap kernel. DllMain on Windows and a
// load-time constructor elsewhere call it once, before any export.
void InitialiseFilterState() noexcept;

}  // namespace quenzel
