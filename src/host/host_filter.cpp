// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "host/host_filter.h"

#include "filter/filter_block.h"
#include "filter/kernel_paths.h"
#include "state/fp_mode.h"

namespace quenzel {

namespace {

// Room for the history window of the largest filter to move in.
constexpr std::size_t HostHistoryStorage = HistoryStorageFactor * HistoryCapacity;
alignas(64) constinit float hostHistory[HostHistoryStorage]{};

}  // namespace

constinit FilterState filterState{nullptr,     FilterParameters{}, 0, 0, FloatArray{}, hostHistory,
                                  hostHistory, HostHistoryStorage};

void InitialiseFilterState() noexcept {
    FloatingPointModeGuard fpMode;
    ChooseConvolveKernel();
    filterState.parameters = DefaultParameters();
    // The default set satisfies every check; the judge designs it as the
    // host's rule does.
    Verdict verdict = JudgeParameters(filterState.parameters);
    if (verdict.accepted()) {
        InstallKernel(filterState, static_cast<FloatArray&&>(verdict.kernel));
        filterState.lastError = NoErrorMessage;
        return;
    }
    // Out of memory at load: there is no kernel to filter with.
    filterState.bypass = 1;
    filterState.lastError = verdict.message;
}

}  // namespace quenzel
