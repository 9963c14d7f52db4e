// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "common/kernel_design.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "common/set_filter.h"

namespace quenzel::plugin {
namespace {

enum Phase : int32_t { Linear = 0, Minimum = 1 };
enum Method : int32_t { Exact = 0, Fast = 1 };

// The shortest partition of the fast method, in frames: a 64-frame host
// period pays for no longer transforms than its own.
constexpr int32_t FastBlock = 64;

// The filter of `taps` by the method the controls chose.
QuenzelFilter* FilterOf(const float* taps, int32_t n, int32_t channels, int32_t method) noexcept {
    return method == Fast ? quenzel_filter_new_partitioned(taps, n, channels, FastBlock, nullptr)
                          : quenzel_filter_create_with_taps(taps, n, channels, nullptr);
}

// A kernel that delays by `latency` frames and changes nothing else: the
// bypass and the refused set's pass-through, kept in step with the filter
// so that a host's delay compensation holds; by the fast method too where
// that was chosen, which costs little however long the delay (exact: the
// input to the bit).
QuenzelFilter* Delay(int32_t latency, int32_t channels, int32_t method) noexcept {
    std::unique_ptr<float[]> taps(
        new (std::nothrow) float[static_cast<std::size_t>(latency) + 1]());
    if (!taps) return nullptr;
    taps[static_cast<std::size_t>(latency)] = 1.0f;
    return FilterOf(taps.get(), latency + 1, channels, method);
}

// The set's filter by its phase and method, and its latency; nullptr when
// the engine refuses the set (`latency` then unchanged). A kernel too long
// for the direct form in a live period is made by the fast method, which
// `method` then says.
QuenzelFilter* Design(const FilterParameters& p, int32_t phase, int32_t& method,
                      int32_t& latency) noexcept {
    // The set's design within the engine's limits (set_filter), minimum-phase
    // when asked, made by the library into an array: the filter is then made
    // once, by the chosen method.
    QuenzelDesignRequest request{};
    request.parameters = p;
    request.phase = phase == Minimum ? QUENZEL_MINIMUM_PHASE : QUENZEL_LINEAR_PHASE;
    QuenzelDesign design{};
    if (ResolveSet(request, design) != QUENZEL_OK) return nullptr;
    const int32_t n = design.tap_count;
    // Too long for the direct form in a live period: the fast method.
    if (int64_t{n} * p.Channels > ExactMethodSamples) method = Fast;
    std::unique_ptr<float[]> taps(new (std::nothrow) float[static_cast<std::size_t>(n)]);
    if (taps == nullptr ||
        quenzel_design_into(&request, taps.get(), n, &design, nullptr) != QUENZEL_OK)
        return nullptr;
    int32_t delay = design.latency;
    // A minimum-phase kernel has no fixed delay: a transient comes out late
    // by the frames to where the impulse response peaks.
    for (int32_t k = 1; phase == Minimum && k < n; ++k)
        if (std::fabs(taps[static_cast<std::size_t>(k)]) >
            std::fabs(taps[static_cast<std::size_t>(delay)]))
            delay = k;
    QuenzelFilter* filter = FilterOf(taps.get(), n, p.Channels, method);
    if (filter != nullptr) latency = delay;
    return filter;
}

}  // namespace

std::size_t KeptOutputFrames(int32_t channels, std::size_t chunkFrames) noexcept {
    return static_cast<std::size_t>(MaxKernelFrames(channels)) + chunkFrames;
}

KernelDesign* DesignKernel(const FilterControls& controls, int32_t channels, float sampleRate,
                           int32_t latencyInForce, std::size_t chunkFrames) noexcept {
    std::unique_ptr<KernelDesign> d(new (std::nothrow) KernelDesign);
    if (!d) return nullptr;
    FilterParameters p = ToParameters(controls, channels, sampleRate);
    // Silence is the set at gain 1, scaled by 0: a later gain needs no new design.
    if (controls.gain == 0.0f) p.Gain = 1.0f;
    const int32_t phase = EnumerationCode(controls.phase);
    int32_t method = EnumerationCode(controls.method);
    const bool known = (phase == Linear || phase == Minimum) && (method == Exact || method == Fast);
    int32_t latency = latencyInForce;
    QuenzelFilter* filter = known ? Design(p, phase, method, latency) : nullptr;
    d->refused = filter == nullptr;
    d->kernelGain = p.Gain;
    d->gain = controls.gain;
    if (controls.enabled == 0.0f || d->refused) {
        // Disabled: the input, in step with the set's (or the current)
        // latency; refused: the input, in step with the current latency.
        quenzel_filter_free(filter);
        filter = Delay(latency, channels, method == Fast ? Fast : Exact);
        d->kernelGain = 0.0f;
        if (filter == nullptr) return nullptr;
    }
    d->latency = latency;
    d->filter = filter;
    quenzel_filter_keep_caller_denormal_mode(filter, 1);
    const auto C = static_cast<std::size_t>(channels);
    const std::size_t history = static_cast<std::size_t>(quenzel_filter_tap_count(filter)) - 1;
    d->outputs.reset(new (std::nothrow) InputRing(KeptOutputFrames(channels, chunkFrames), C));
    d->scratchIn.reset(new (std::nothrow) float[std::max(history, chunkFrames) * C]);
    d->scratchOut.reset(new (std::nothrow) float[chunkFrames * C]);
    if (!d->outputs || d->outputs->empty() || !d->scratchIn || !d->scratchOut) {
        FreeKernel(d.release());
        return nullptr;
    }
    return d.release();
}

void FreeKernel(KernelDesign* design) noexcept {
    if (design == nullptr) return;
    quenzel_filter_free(design->filter);
    delete design;
}

}  // namespace quenzel::plugin
