// Installing a designed kernel, shared by the load and by reconfiguration.
#pragma once

#include <vector>

namespace quenzel {

extern const char* const OutOfMemoryMessage;

// Moves `kernel` into the state, sets tapCount, clears bypass and zeroes
// tapCount × Channels history samples. The caller has checked that they fit.
void InstallKernel(std::vector<float>&& kernel) noexcept;

}  // namespace quenzel
