// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "support/usable_cpus.h"

#include <sched.h>
#include <unistd.h>

namespace quenzel::cli {

int32_t UsableCpus() {
    // A set sized for the machine, which may have more than CPU_SETSIZE cores.
    const long configured = ::sysconf(_SC_NPROCESSORS_CONF);
    const int size = configured > CPU_SETSIZE ? static_cast<int>(configured) : CPU_SETSIZE;
    cpu_set_t* set = CPU_ALLOC(static_cast<std::size_t>(size));
    if (set == nullptr) return 1;
    const std::size_t bytes = CPU_ALLOC_SIZE(static_cast<std::size_t>(size));
    int count = 0;
    if (::sched_getaffinity(0, bytes, set) == 0) count = CPU_COUNT_S(bytes, set);
    CPU_FREE(set);
    if (count > 0) return count;
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int32_t>(online) : 1;
}

}  // namespace quenzel::cli
