// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What the engine makes of a parameter set: its verdict, its message and,
// for an accepted set, a filter ready to stream and its kernel.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "quenzel_engine.h"

namespace quenzel::cli {

struct FilterDeleter {
    void operator()(QuenzelFilter* f) const noexcept { quenzel_filter_free(f); }
};
using FilterHandle = std::unique_ptr<QuenzelFilter, FilterDeleter>;

struct FilterDesign {
    // The library's verdict, and its message for a rejected set (nullptr
    // when accepted).
    QuenzelStatus status = QUENZEL_OK;
    const char* rejection = nullptr;
    // For an accepted set: the filter, and a copy of its kernel.
    FilterHandle filter;
    std::vector<float> kernel;

    // The kernel is the minimum-phase one of a design.
    bool minimumPhase = false;

    bool accepted() const { return rejection == nullptr; }
    int32_t taps() const { return static_cast<int32_t>(kernel.size()); }
    // Frames by which the output trails the input: the centre tap of a
    // linear-phase kernel; none to remove for a minimum-phase one, whose
    // delay is nearly none and not one number.
    int32_t latency() const { return accepted() && !minimumPhase ? (taps() - 1) / 2 : 0; }
};

// The host's rule: the tap count from dF, Kaiser beta QUENZEL_KAISER_BETA. Judged exactly as
// fnFiltersSetParameters judges it.
FilterDesign DesignFilter(const FilterParameters& p);

// A filter of an accepted design's kernel over `channels` channels, in
// design.filter; the design rejected with the library's message when it
// cannot be made.
void MakeFilter(FilterDesign& design, int32_t channels);

// The set the host library holds right after load.
FilterParameters LoadTimeDefaults();

}  // namespace quenzel::cli
