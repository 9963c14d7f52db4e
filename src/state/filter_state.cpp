// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "state/filter_state.h"

#include <cstring>

#include "design/judge.h"
#include "filter/filter_block.h"
#include "filter/kernel_paths.h"

namespace quenzel {

void ClearHistory(FilterState& state) noexcept {
    // Reads tapCount and Channels from the state, so both must already describe the new kernel.
    // The span counts interleaved samples: 45 taps in 2 channels clear 90 floats.
    const std::size_t span = static_cast<std::size_t>(state.tapCount) *
                             static_cast<std::size_t>(state.parameters.Channels);
    state.history = state.historyStorage;
    std::memset(state.history, 0, span * sizeof(float));
}

void InstallKernel(FilterState& state, FloatArray&& kernel) noexcept {
    state.coefficients = static_cast<FloatArray&&>(kernel);
    // The size is read from coefficients after the move, since `kernel` has by then given up its
    // contents. ClearHistory comes last because it needs this count.
    state.tapCount = static_cast<int32_t>(state.coefficients.size());
    state.bypass = 0;
    ClearHistory(state);
}

void SetParameters(FilterState& state, const FilterParameters& given) noexcept {
    // Stored before judging, since InstallKernel sizes the history by the stored Channels. A
    // refused set stays stored too, beside the old tapCount; bypass keeps blocks away from that
    // mismatched pair.
    state.parameters = given;
    Verdict verdict = JudgeParameters(state.parameters);
    if (verdict.accepted()) {
        InstallKernel(state, static_cast<FloatArray&&>(verdict.kernel));
        return;
    }
    // Keep the old kernel and history; blocks pass unchanged until a valid set.
    state.lastError = verdict.message;
    state.bypass = 1;
}

MovingHistory HistoryOf(const FilterState& state) noexcept {
    return MovingHistory{state.historyStorage, state.historyStorageCapacity, state.history};
}

void ApplyFilter(FilterState& state, const float* input, float* output, std::size_t S) noexcept {
    MovingHistory history = HistoryOf(state);
    FilterBlock(SelectedConvolveKernel(), state.coefficients.data(), state.tapCount,
                state.parameters.Channels, history, input, output, S);
    // Without this the next block would start from the old window.
    state.history = history.window;
}

}  // namespace quenzel
