// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The four entry points of the host library, over its one process-wide filter.
#include "host/host_filter.h"
#include "quenzel.h"
#include "state/fp_mode.h"

using quenzel::filterState;

extern "C" void fnApplyFilterCallback(float* samples, uint32_t length) noexcept {
    if (filterState.bypass != 0 || samples == nullptr) return;
    quenzel::SseModeGuard fpMode;
    quenzel::ApplyFilter(filterState, samples, samples, length / 4u);
}

extern "C" void fnFiltersGetParameters(FilterParameters* parameters) noexcept {
    if (parameters == nullptr) return;
    *parameters = filterState.parameters;
}

extern "C" int32_t fnFiltersSendCommand(void) noexcept {
    return 0;
}

extern "C" void fnFiltersSetParameters(const FilterParameters* parameters) noexcept {
    if (parameters == nullptr) return;
    quenzel::FloatingPointModeGuard fpMode;
    quenzel::SetParameters(filterState, *parameters);
}
