// The per-block path behind fnApplyFilterCallback.
#pragma once

#include <cstddef>

namespace quenzel {

// Filters S samples in place with the installed kernel and advances the
// history. Assumes bypass is off and the caller's FP mode is already set.
void ApplyFilter(float* samples, std::size_t S) noexcept;

}  // namespace quenzel
