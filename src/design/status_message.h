// The library's one text for each status, shared by the host library (its
// recorded lastError), the engine's constructors and quenzel_status_message.
#pragma once

#include "quenzel_engine.h"

namespace quenzel {

// Never nullptr: a value outside the enumeration has a text saying so.
const char* StatusMessage(QuenzelStatus status) noexcept;

}  // namespace quenzel
