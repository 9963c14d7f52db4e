// Parameter validation and reconfiguration.
#pragma once

#include "quenzel.h"

namespace quenzel {

extern const char* const HistoryBoundMessage;
extern const char* const UnnormalisableMessage;

// The message of the first check `p` fails, or nullptr when the set can be
// designed and its taps × Channels fit the history.
const char* FirstFailedCheck(const FilterParameters& p) noexcept;

// Stores `p`, then either installs its kernel (clearing the history) or
// records the failure and turns bypass on, keeping the old kernel.
void SetParameters(const FilterParameters& p) noexcept;

}  // namespace quenzel
