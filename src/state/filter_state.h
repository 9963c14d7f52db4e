// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The record of one filter and what can be done to it: the host library's
// one process-wide filter and every engine filter are each one of these.
#pragma once

#include <cstddef>
#include <cstdint>

#include "design/float_array.h"
#include "filter/filter_block.h"
#include "quenzel.h"

namespace quenzel {

struct FilterState {
    const char* lastError;
    FilterParameters parameters;
    int32_t tapCount;
    int32_t bypass;
    FloatArray coefficients;
    // The tapCount × Channels input samples just before the next block,
    // oldest first. They lie in historyStorage, through which this window
    // moves as blocks arrive (see MovingHistory).
    float* history;
    // Storage the owner provides: a fixed array for the host library's
    // filter, sized at creation for an engine filter; never reallocated here.
    // HistoryStorageFactor × the largest tapCount × Channels it serves.
    float* historyStorage;
    std::size_t historyStorageCapacity;
};

// Moves `kernel` into the state, sets tapCount, clears bypass and clears the
// history (ClearHistory). The caller has checked that it fits.
void InstallKernel(FilterState& state, FloatArray&& kernel) noexcept;

// Stores `p`, judges it, then either installs its kernel (clearing the
// history) or records the failure and turns bypass on, keeping the old
// kernel and history. Needs history storage of HistoryStorageFactor ×
// HistoryCapacity samples.
void SetParameters(FilterState& state, const FilterParameters& p) noexcept;

// Filters S samples from `input` to `output` (the same buffer, or not
// overlapping at all) with the installed kernel, continuing the stream.
// Assumes bypass is off and the caller's FP mode is already set.
void ApplyFilter(FilterState& state, const float* input, float* output, std::size_t S) noexcept;

// The state's history as the per-block step moves it; the step's new window
// goes back into state.history.
MovingHistory HistoryOf(const FilterState& state) noexcept;

// Silence in every channel, as after a rebuild: the window back at the
// start of its storage, tapCount × Channels zeros.
void ClearHistory(FilterState& state) noexcept;

}  // namespace quenzel
