// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What a plugin instance costs: a block filtered on the audio thread, the
// design a control change costs on the design thread (linear and minimum
// phase), subnormal input in a host that leaves flush-to-zero off, and the
// worst block of a stream with changes, paced as a 64-frame period at
// 44.1 kHz, against the steady block.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>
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
        auto* design = quenzel::plugin::DesignKernel(set, 1, Rate, 0, 1024);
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

// Noise of magnitude `scale` through a 2401-tap kernel (the telephone band,
// exact or fast), 64 frames a block, with the process's own mode (no
// flush-to-zero): scale 1e-39 is subnormal throughout, 0.5 normal. The
// last argument puts the gain at 1e-40 instead.
void SubnormalBlock(benchmark::State& state) {
    FilterControls set{2, 4, 300, 3400, 200, 1, 0, 1, static_cast<float>(state.range(0))};
    const float scale = state.range(1) != 0 ? 1e-39f : 0.5f;
    if (state.range(2) != 0) set.gain = 1e-40f;
    LiveFilter* filter = LiveFilter::Create(1, Rate, LiveFilter::Designer::Host, set);
    std::vector<float> noise(64 * 1024);
    uint32_t seed = 1;
    for (float& x : noise) {
        seed = seed * 1664525u + 1013904223u;
        x = scale * (static_cast<float>(seed >> 8) * 0x1p-23f - 1.0f);
    }
    std::vector<float> out(64);
    std::size_t at = 0;
    for (auto _ : state) {
        const float* in[1] = {noise.data() + at};
        float* o[1] = {out.data()};
        filter->Process(in, o, 64);
        at = (at + 64) % noise.size();
        benchmark::ClobberMemory();
    }
    LiveFilter::Destroy(filter);
}
BENCHMARK(SubnormalBlock)
    ->ArgNames({"fast", "subnormal", "gain1e-40"})
    ->Args({0, 0, 0})
    ->Args({0, 1, 0})
    ->Args({0, 0, 1})
    ->Args({1, 0, 0})
    ->Args({1, 1, 0})
    ->Unit(benchmark::kMicrosecond);

// A stream of 64-frame blocks at 44.1 kHz, paced as a host's period, with a
// change every iteration: the design on a worker thread (the host's, as an
// LV2 host runs it), the audio thread timing every block. The iteration's
// time is its worst block; "steady" is the median block outside changes.
// The cpu counters are the audio thread's own CPU time in the block, which
// leaves out the time a busy machine takes the thread off its core.
void ChangeBlocks(benchmark::State& state) {
    const auto channels = static_cast<int>(state.range(0));
    const bool fast = state.range(1) != 0;
    const bool everyBlock = state.range(2) != 0;
    constexpr float HostRate = 44100.0f;
    constexpr std::size_t Period = 64;
    // 22051 taps at 44.1 kHz, and a neighbour of the same length.
    FilterControls a{0, 4, 1000, 0, 20, 1, 0, 1, fast ? 1.0f : 0.0f}, b = a;
    b.fc1 = 1100;
    LiveFilter* filter = LiveFilter::Create(channels, HostRate, LiveFilter::Designer::Host, a);
    std::vector<float> buffers[2] = {std::vector<float>(Period), std::vector<float>(Period)};
    float* ports[2] = {buffers[0].data(), buffers[1].data()};
    uint32_t seed = 7;
    const auto period = std::chrono::nanoseconds(
        static_cast<int64_t>(1e9 * Period / static_cast<double>(HostRate)));
    std::vector<double> steady, all, steadyCpu, allCpu;
    double worst = 0.0, worstCpu = 0.0;
    const auto cpuNow = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return 1e6 * static_cast<double>(t.tv_sec) + 1e-3 * static_cast<double>(t.tv_nsec);
    };
    std::atomic<int> job{0};  // 0 idle, 1 design asked for
    FilterControls asked = a;
    int64_t askedAt = 0;
    std::thread worker([&] {
        for (;;) {
            const int j = job.load(std::memory_order_acquire);
            if (j < 0) return;
            if (j == 1) {
                filter->DesignForAudioThread(asked, askedAt);
                int asked1 = 1;  // not over a stop asked for meanwhile
                job.compare_exchange_strong(asked1, 0, std::memory_order_acq_rel);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    int change = 0;
    auto next = std::chrono::steady_clock::now();
    for (auto _ : state) {
        double cycleWorst = 0.0;
        // A change, then blocks until it is in and its fade is over, then
        // steady blocks; with everyBlock, a new change is asked for at every
        // block the filter takes one.
        const int blocks = 400;
        for (int k = 0; k < blocks; ++k) {
            for (auto& buffer : buffers)
                for (float& x : buffer) {
                    seed = seed * 1664525u + 1013904223u;
                    x = static_cast<float>(seed >> 8) * 0x1p-24f - 0.5f;
                }
            bool asking = false;
            if ((k == 0 || everyBlock) && job.load(std::memory_order_acquire) == 0 &&
                filter->BeginDesign()) {
                asked = (++change % 2) != 0 ? b : a;
                askedAt = filter->Frame();
                asking = true;
            }
            const double c0 = cpuNow();
            const auto t0 = std::chrono::steady_clock::now();
            filter->Process(ports, ports, Period);
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                    .count();
            const double cpu = cpuNow() - c0;
            worstCpu = std::max(worstCpu, cpu);
            allCpu.push_back(cpu);
            if (!everyBlock && k > 300) steadyCpu.push_back(cpu);
            if (asking) job.store(1, std::memory_order_release);
            cycleWorst = std::max(cycleWorst, us);
            all.push_back(us);
            if (!everyBlock && k > 300) steady.push_back(us);
            next += period;
            std::this_thread::sleep_until(next);
        }
        worst = std::max(worst, cycleWorst);
        state.SetIterationTime(cycleWorst * 1e-6);
    }
    job.store(-1, std::memory_order_release);
    worker.join();
    if (steady.empty()) steady = all;
    std::nth_element(steady.begin(),
                     steady.begin() + static_cast<std::ptrdiff_t>(steady.size() / 2), steady.end());
    const double median = steady[steady.size() / 2];
    state.counters["steady_us"] = median;
    state.counters["worst_us"] = worst;
    state.counters["worst_over_steady"] = worst / median;
    if (steadyCpu.empty()) steadyCpu = allCpu;
    std::nth_element(steadyCpu.begin(),
                     steadyCpu.begin() + static_cast<std::ptrdiff_t>(steadyCpu.size() / 2),
                     steadyCpu.end());
    const double medianCpu = steadyCpu[steadyCpu.size() / 2];
    // The partitioned method's long partitions make some steady blocks
    // dearer than the median: the dearest, for comparison.
    state.counters["steady_worst_cpu_us"] = *std::max_element(steadyCpu.begin(), steadyCpu.end());
    state.counters["steady_cpu_us"] = medianCpu;
    state.counters["worst_cpu_us"] = worstCpu;
    state.counters["worst_cpu_over_steady"] = worstCpu / medianCpu;
    LiveFilter::Destroy(filter);
}
BENCHMARK(ChangeBlocks)
    ->ArgNames({"channels", "fast", "every_block"})
    ->ArgsProduct({{1, 2}, {1}, {0, 1}})
    ->Iterations(6)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
