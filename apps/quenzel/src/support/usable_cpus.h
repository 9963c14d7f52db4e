// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The cores this process may run on: its CPU affinity (taskset, cgroups'
// cpusets), not the machine's online count.
#pragma once

#include <cstdint>

namespace quenzel::cli {

// At least 1.
int32_t UsableCpus();

}  // namespace quenzel::cli
