// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What a plugin instance costs: a block filtered on the audio thread, and
// the design a control change costs on the design thread (linear and
// minimum phase).
#include <benchmark/benchmark.h>

#include <vector>

#include "common/filter_controls.h"
#include "common/kernel_design.h"
#include "common/live_filter.h"

namespace {

using quenzel::plugin::FilterControls;
using quenzel::plugin::LiveFilter;

constexpr float Rate = 48000.0f;

// type, window, fc1, fc2, df, gain, phase, enabled, method
const FilterControls Sets[] = {
    {0, 3, 3000, 6000, 2000, 1, 0, 1, 0},  // the load-time set: 49 taps at 48 kHz
    {2, 4, 500, 4000, 150, 1, 0, 1, 0},    // 3201 taps
    {0, 4, 1000, 0, 20, 1, 0, 1, 0},       // 24001 taps: the narrowest transition
};

void Design(benchmark::State& state) {
    FilterControls set = Sets[state.range(0)];
    set.phase = static_cast<float>(state.range(1));
    int32_t latency = 0;
    for (auto _ : state) {
        auto* design = quenzel::plugin::DesignKernel(set, 1, Rate, 0);
        latency = design->latency;
        quenzel::plugin::FreeKernel(design);
    }
    state.counters["latency"] = latency;
}
BENCHMARK(Design)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

void Block(benchmark::State& state) {
    const auto channels = static_cast<int>(state.range(0));
    const auto frames = static_cast<std::size_t>(state.range(1));
    LiveFilter* filter = LiveFilter::Create(channels, Rate, LiveFilter::Designer::Host, Sets[0]);
    std::vector<float> buffers[2] = {std::vector<float>(frames, 0.25f),
                                     std::vector<float>(frames, -0.5f)};
    float* ports[2] = {buffers[0].data(), buffers[1].data()};
    for (auto _ : state) {
        filter->Process(ports, ports, frames);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frames));
    LiveFilter::Destroy(filter);
}
BENCHMARK(Block)->ArgsProduct({{1, 2}, {64, 256, 1024}});

}  // namespace

BENCHMARK_MAIN();
