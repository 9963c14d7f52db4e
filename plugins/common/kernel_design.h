// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// One control set made into an engine filter, off the audio thread: the
// design allocates, and a minimum-phase one takes up to about a second.
#pragma once

#include <cstdint>
#include <memory>

#include "common/filter_controls.h"
#include "common/input_ring.h"
#include "common/set_filter.h"
#include "quenzel_engine.h"

namespace quenzel::plugin {

// The longest kernel a set can give, in frames, whatever the channels
// (set_filter: within the engine's limits).
inline constexpr int32_t MaxKernelFrames(int32_t) noexcept {
    return MaxKernelTaps;
}

struct KernelDesign {
    // What the audio thread runs (nullptr only when memory ran out).
    QuenzelFilter* filter = nullptr;
    // The set was refused: the filter passes the input through, delayed by
    // the latency in force.
    bool refused = false;
    // The gain the taps carry, and the set's: a silent set (gain 0) keeps
    // its taps at gain 1, scaled by 0. The output is scaled from the taps'
    // gain to the gain control's as soon as that moves. kernelGain is 0 for
    // a filter the gain does not act on (refused, disabled).
    float kernelGain = 1.0f;
    float gain = 1.0f;
    int32_t latency = 0;  // frames the output trails the input

    // The kernel's own outputs, numbered as the stream's frames, so that
    // its output can be delayed to the other kernel's latency in a fade.
    std::unique_ptr<InputRing> outputs;
    int64_t position = 0;     // the next stream frame the filter takes in
    int64_t outputsFrom = 0;  // the first frame the outputs hold
    int64_t lead = 0;         // frames it starts ahead of the change, for the fade's delay
    // Scratch for bringing the filter up to date off the audio thread.
    std::unique_ptr<float[]> scratchIn, scratchOut;
};

// Output frames a kernel keeps: the longest delay a fade asks of it, plus a chunk.
std::size_t KeptOutputFrames(int32_t channels, std::size_t chunkFrames) noexcept;

// A new design (nullptr only when memory runs out). `latencyInForce` is the
// latency the input is delayed by when the set is refused or disabled and
// refused.
KernelDesign* DesignKernel(const FilterControls& controls, int32_t channels, float sampleRate,
                           int32_t latencyInForce, std::size_t chunkFrames) noexcept;
void FreeKernel(KernelDesign* design) noexcept;

}  // namespace quenzel::plugin
