// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "common/kernel_design.h"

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
// bypass, kept in step with the filter so that a host's delay compensation
// holds; by the fast method too where that was chosen, which costs little
// however long the delay (exact: the input to the bit).
QuenzelFilter* Delay(int32_t latency, int32_t channels, int32_t method) noexcept {
    std::unique_ptr<float[]> taps(
        new (std::nothrow) float[static_cast<std::size_t>(latency) + 1]());
    if (!taps) return nullptr;
    taps[static_cast<std::size_t>(latency)] = 1.0f;
    return FilterOf(taps.get(), latency + 1, channels, method);
}

}  // namespace

KernelDesign* DesignKernel(const FilterControls& controls, int32_t channels, float sampleRate,
                           int32_t bypassLatency) noexcept {
    auto* d = new (std::nothrow) KernelDesign;
    if (d == nullptr) return nullptr;
    FilterParameters p = ToParameters(controls, channels, sampleRate);
    const bool silent = controls.gain == 0.0f;
    if (silent) p.Gain = 1.0f;  // the set's latency, of a kernel never run
    const int32_t phase = EnumerationCode(controls.phase);
    int32_t method = EnumerationCode(controls.method);
    const bool known = (phase == Linear || phase == Minimum) && (method == Exact || method == Fast);
    // The set's design within the engine's limits (set_filter), minimum-phase
    // when asked, made by the library into an array: the filter is then made
    // once, by the chosen method, or the fast one for a kernel too long for
    // the direct form in a live period.
    QuenzelDesignRequest request{};
    request.parameters = p;
    request.phase = phase == Minimum ? QUENZEL_MINIMUM_PHASE : QUENZEL_LINEAR_PHASE;
    QuenzelDesign design{};
    QuenzelFilter* filter = nullptr;
    int32_t latency = bypassLatency;
    if (known && ResolveSet(request, design) == QUENZEL_OK) {
        const int32_t n = design.tap_count;
        if (int64_t{n} * channels > ExactMethodSamples) method = Fast;
        std::unique_ptr<float[]> taps(new (std::nothrow) float[static_cast<std::size_t>(n)]);
        if (taps != nullptr &&
            quenzel_design_into(&request, taps.get(), n, &design, nullptr) == QUENZEL_OK) {
            latency = design.latency;
            // A minimum-phase kernel has no fixed delay: a transient comes
            // out late by the frames to where the impulse response peaks.
            for (int32_t k = 1; phase == Minimum && k < n; ++k)
                if (std::fabs(taps[static_cast<std::size_t>(k)]) >
                    std::fabs(taps[static_cast<std::size_t>(latency)]))
                    latency = k;
            filter = FilterOf(taps.get(), n, channels, method);
        }
        if (filter == nullptr) latency = bypassLatency;
    }
    d->refused = filter == nullptr;
    if (controls.enabled == 0.0f) {
        // Disabled: the input, in step with the set's (or the current) latency.
        quenzel_filter_free(filter);
        if (d->refused) latency = bypassLatency;
        filter = Delay(latency, channels, method == Fast ? Fast : Exact);
        d->refused = filter == nullptr;
    } else if (silent) {
        quenzel_filter_free(filter);
        filter = nullptr;
    }
    d->latency = latency;
    d->filter = filter;
    if (filter != nullptr) quenzel_filter_keep_caller_denormal_mode(filter, 1);
    return d;
}

void FreeKernel(KernelDesign* design) noexcept {
    if (design == nullptr) return;
    quenzel_filter_free(design->filter);
    delete design;
}

}  // namespace quenzel::plugin
