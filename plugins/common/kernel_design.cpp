#include "common/kernel_design.h"

#include <cmath>
#include <memory>
#include <new>

namespace quenzel::plugin {
namespace {

enum Phase : int32_t { Linear = 0, Minimum = 1 };

// A kernel that delays by `latency` frames and changes nothing else: the
// bypass, kept in step with the filter so that a host's delay compensation
// holds.
QuenzelFilter* Delay(int32_t latency, int32_t channels) noexcept {
    std::unique_ptr<float[]> taps(new (std::nothrow) float[static_cast<std::size_t>(latency) + 1]());
    if (!taps) return nullptr;
    taps[static_cast<std::size_t>(latency)] = 1.0f;
    return quenzel_filter_new_with_taps(taps.get(), latency + 1, channels, nullptr);
}

// The minimum-phase filter of the same magnitude; its latency is where its
// impulse response peaks, the frames by which a transient comes out late.
QuenzelFilter* MinimumPhaseOf(const QuenzelFilter* linear, int32_t channels, int32_t* latency) noexcept {
    const int32_t n = quenzel_filter_tap_count(linear);
    std::unique_ptr<float[]> taps(new (std::nothrow) float[static_cast<std::size_t>(n)]);
    if (!taps || quenzel_minimum_phase(quenzel_filter_taps(linear), n, taps.get()) != QUENZEL_OK)
        return nullptr;
    int32_t peak = 0;
    for (int32_t k = 1; k < n; ++k)
        if (std::fabs(taps[static_cast<std::size_t>(k)]) > std::fabs(taps[static_cast<std::size_t>(peak)])) peak = k;
    *latency = peak;
    return quenzel_filter_new_with_taps(taps.get(), n, channels, nullptr);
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
    QuenzelFilter* linear = phase == Linear || phase == Minimum ? quenzel_filter_new(&p, nullptr) : nullptr;
    d->refused = linear == nullptr;
    int32_t latency = linear != nullptr ? quenzel_filter_latency(linear) : bypassLatency;
    QuenzelFilter* filter = linear;
    if (linear != nullptr && phase == Minimum) {
        filter = MinimumPhaseOf(linear, channels, &latency);
        quenzel_filter_free(linear);
        d->refused = filter == nullptr;
    }
    if (controls.enabled == 0.0f) {
        // Disabled: the input, in step with the set's (or the current) latency.
        quenzel_filter_free(filter);
        if (d->refused) latency = bypassLatency;
        filter = Delay(latency, channels);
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
