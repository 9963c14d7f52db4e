// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// One control set made into an engine filter, off the audio thread: the
// design allocates, and a minimum-phase one takes up to about a second.
#pragma once

#include <cstdint>

#include "common/filter_controls.h"
#include "quenzel_engine.h"

namespace quenzel::plugin {

struct KernelDesign {
    // What the audio thread runs: nullptr when the set was refused, and for
    // silence (gain 0), which needs no filter.
    QuenzelFilter* filter = nullptr;
    bool refused = false;
    int32_t latency = 0;  // frames the output trails the input
};

// A new design (nullptr only when memory runs out). `bypassLatency` is the
// latency the input is delayed by when the controls are disabled and the
// set itself is refused: the latency in force.
KernelDesign* DesignKernel(const FilterControls& controls, int32_t channels, float sampleRate,
                           int32_t bypassLatency) noexcept;
void FreeKernel(KernelDesign* design) noexcept;

}  // namespace quenzel::plugin
