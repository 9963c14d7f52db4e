// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Block convolution speed: the scalar reference, each vector kernel,
// fnApplyFilterCallback itself and, when installed, two peers filtering the
// same mono signal, all in one process so that every ratio comes from one run.
//
// Counter taps/s: tap-outputs per second, N × S per call.
//
// cycles/…: the long kernels in tap-outputs per cycle, counted with the
// time-stamp counter (constant rate) and converted to core cycles with the
// clock measured beside each call (below). grid/…: a host's block of S
// frames (S·C samples) through the dispatched kernel and the scalar loop in
// turns, the counter being the median of the turns' ratios. limit/W: the
// core's multiply-and-add limit at W bits (fp_limit.h), in the same run, so
// that the long kernels are judged against it in tap-outputs per ns.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cpu/cpu_features.h"
#include "design/judge.h"
#include "filter/convolve_reference.h"
#include "filter/kernel_paths.h"
#include "host/host_filter.h"
#include "quenzel.h"

#if defined(__x86_64__)
#  include <x86intrin.h>

#  include "fp_limit.h"
#endif

#if QUENZEL_BENCH_LIQUID
#  include <liquid/liquid.h>

#  include <complex>
#endif
#if QUENZEL_BENCH_VOLK
#  include <volk/volk.h>
#endif

namespace {

using quenzel::ConvolveKernel;

const int32_t TapCounts[] = {5, 45, 221, 2205, 22051};
const int32_t ChannelCounts[] = {1, 2, 6};
const std::size_t BlockSizes[] = {128, 1024, 16384, 65536};
// The grid of short kernels on hosts' block sizes, in frames, odd ones too.
const int32_t GridTapCounts[] = {5, 45};
const std::size_t GridFrames[] = {1,   2,   3,   4,    5,    7,    8,    15,  16,  24,
                                  31,  32,  33,  48,   63,   64,   100,  126, 127, 128,
                                  255, 256, 511, 1000, 1023, 2047, 4095, 4096};

// This VM exposes no performance counters, only the time-stamp counter,
// which ticks at a constant rate whatever the core's clock. A chain of
// dependent integer adds runs at one add per cycle on every current x86
// core, so adds per nanosecond is the clock in GHz (the clock under this
// load; turbo may differ under AVX).
double CalibrateGigahertz() {
    constexpr int blocks = 20000;  // of 1000 adds each
    double best = 0.0;
    for (int attempt = 0; attempt < 15; ++attempt) {
        uint64_t v = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < blocks; ++i) {
            __asm__ volatile(".rept 1000\n\taddq $1, %0\n\t.endr" : "+r"(v));
        }
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(v);
        const double ns = std::chrono::duration<double, std::nano>(end - start).count();
        best = std::max(best, 1000.0 * blocks / ns);
    }
    return best;
}

#if defined(__x86_64__)
// Core cycles per time-stamp counter tick: 100 000 dependent integer adds
// (one per core cycle) timed by the counter, the best of three.
double CoreCyclesPerTick() {
    double best = 0.0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        uint64_t v = 0;
        const uint64_t start = __rdtsc();
        for (int i = 0; i < 100; ++i)
            __asm__ volatile(".rept 1000\n\taddq $1, %0\n\t.endr" : "+r"(v));
        const uint64_t ticks = __rdtsc() - start;
        benchmark::DoNotOptimize(v);
        best = std::max(best, 100000.0 / static_cast<double>(ticks));
    }
    return best;
}

// Time-stamp counter ticks per nanosecond, against the steady clock.
double TickGigahertz() {
    const auto t0 = std::chrono::steady_clock::now();
    const uint64_t c0 = __rdtsc();
    while (std::chrono::steady_clock::now() - t0 < std::chrono::milliseconds(50)) {
    }
    const uint64_t c1 = __rdtsc();
    const auto t1 = std::chrono::steady_clock::now();
    return static_cast<double>(c1 - c0) / std::chrono::duration<double, std::nano>(t1 - t0).count();
}
#endif

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Taps that keep an in-place filtered block in a steady state: h[0] = 1 and
// small random taps after it, so repeated passes neither grow nor decay
// towards subnormals. The arithmetic costs the same as for any other taps.
std::vector<float> SteadyTaps(int32_t N, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> h(static_cast<std::size_t>(N));
    const float scale = 1e-3f / static_cast<float>(N);
    for (float& v : h) v = uniform(rng) * scale;
    h[0] = 1.0f;
    return h;
}

std::vector<float> Signal(std::size_t n, uint32_t seed, float scale = 1.0f) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& s : v) s = uniform(rng) * scale;
    return v;
}

struct AlignedFree {
    void operator()(float* p) const { std::free(p); }
};
using AlignedBuffer = std::unique_ptr<float[], AlignedFree>;

AlignedBuffer Aligned(std::size_t n) {
    const std::size_t bytes = (n * sizeof(float) + 63) / 64 * 64 + 64;
    return AlignedBuffer(static_cast<float*>(std::aligned_alloc(64, bytes)));
}

void SetTapRate(benchmark::State& state, int32_t N, std::size_t S) {
    state.counters["taps/s"] = benchmark::Counter(static_cast<double>(N) * static_cast<double>(S),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

// Taps of a designed kernel's size: |h| around 1/N.
std::vector<float> TypicalTaps(int32_t N, uint32_t seed) {
    return Signal(static_cast<std::size_t>(N), seed, 2.0f / static_cast<float>(N));
}

void RunKernel(benchmark::State& state, ConvolveKernel kernel, int32_t N, int32_t C, std::size_t S,
               float inputScale = 1.0f) {
    // Input and history are read only, so the taps need not keep a steady state.
    const std::vector<float> h = TypicalTaps(N, 1);
    const std::size_t span = static_cast<std::size_t>(N) * static_cast<std::size_t>(C);
    const std::vector<float> history = Signal(span, 2, inputScale);
    const std::vector<float> x = Signal(S, 3, inputScale);
    AlignedBuffer y = Aligned(S);
    for (auto _ : state) {
        kernel(h.data(), N, C, history.data(), x.data(), S, y.get());
        benchmark::ClobberMemory();
    }
    SetTapRate(state, N, S);
}

#if defined(__x86_64__)
// One call at a time, each timed by the time-stamp counter right after a
// measurement of the core clock: tap-outputs per tick and per core cycle,
// median and best over the iterations.
void RunCycles(benchmark::State& state, ConvolveKernel kernel, int32_t N, int32_t C,
               std::size_t S) {
    const std::vector<float> h = TypicalTaps(N, 1);
    const std::size_t span = static_cast<std::size_t>(N) * static_cast<std::size_t>(C);
    const std::vector<float> history = Signal(span, 2);
    const std::vector<float> x = Signal(S, 3);
    AlignedBuffer y = Aligned(S);
    std::vector<double> perTick, perCycle, clock;
    const double taps = static_cast<double>(N) * static_cast<double>(S);
    for (auto _ : state) {
        const double ratio = CoreCyclesPerTick();
        const uint64_t start = __rdtsc();
        kernel(h.data(), N, C, history.data(), x.data(), S, y.get());
        const uint64_t ticks = __rdtsc() - start;
        benchmark::ClobberMemory();
        perTick.push_back(taps / static_cast<double>(ticks));
        perCycle.push_back(perTick.back() / ratio);
        clock.push_back(ratio);
    }
    state.counters["per_tick"] = Median(perTick);
    state.counters["per_cycle"] = Median(perCycle);
    state.counters["per_cycle_best"] = *std::max_element(perCycle.begin(), perCycle.end());
    state.counters["core_per_tick"] = Median(clock);
}
#endif

// A block of `frames` frames through the dispatched kernel and the scalar
// loop in turns, each turn a batch of calls of some tens of microseconds.
void RunGrid(benchmark::State& state, int32_t N, int32_t C, std::size_t frames) {
    const std::vector<float> h = TypicalTaps(N, 1);
    const std::size_t span = static_cast<std::size_t>(N) * static_cast<std::size_t>(C);
    const std::size_t S = frames * static_cast<std::size_t>(C);
    const std::vector<float> history = Signal(span, 2);
    const std::vector<float> x = Signal(S, 3);
    AlignedBuffer y = Aligned(S);
    const ConvolveKernel fast = quenzel::SelectedConvolveKernel();
    // About 20 µs of the scalar loop per batch (it runs at 0.3–1.6 Gtap/s).
    const std::size_t work = static_cast<std::size_t>(N) * S;
    const std::size_t calls = work >= 20000 ? 1 : (20000 + work - 1) / work;
    const auto batch = [&](ConvolveKernel kernel) {
        const auto start = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < calls; ++i) {
            kernel(h.data(), N, C, history.data(), x.data(), S, y.get());
            benchmark::ClobberMemory();
        }
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                   .count() /
               static_cast<double>(calls);
    };
    std::vector<double> ratios, referenceNs, fastNs;
    for (auto _ : state) {
        const double r = batch(quenzel::ConvolveReference);
        const double f = batch(fast);
        ratios.push_back(r / f);
        referenceNs.push_back(r);
        fastNs.push_back(f);
    }
    state.counters["speedup"] = Median(ratios);
    state.counters["reference_ns"] = Median(referenceNs);
    state.counters["kernel_ns"] = Median(fastNs);
}

// The whole per-block path: FP guard, kernel, history refill, copy back.
void RunApply(benchmark::State& state, int32_t N, int32_t C, std::size_t S) {
    quenzel::InitialiseFilterState();
    quenzel::ResetConvolvePath();
    quenzel::FilterState& filter = quenzel::filterState;
    const std::vector<float> taps = SteadyTaps(N, 1);
    filter.coefficients = quenzel::FloatArray::CopyOf(taps.data(), taps.size());
    filter.tapCount = N;
    filter.parameters.Channels = C;
    filter.bypass = 0;
    const std::vector<float> history =
        Signal(static_cast<std::size_t>(N) * static_cast<std::size_t>(C), 2);
    std::copy(history.begin(), history.end(), filter.history);
    std::vector<float> block = Signal(S, 3);
    const uint32_t bytes = static_cast<uint32_t>(S * sizeof(float));
    for (auto _ : state) {
        fnApplyFilterCallback(block.data(), bytes);
        benchmark::ClobberMemory();
    }
    SetTapRate(state, N, S);
    quenzel::InitialiseFilterState();
}

#if QUENZEL_BENCH_LIQUID
void RunLiquid(benchmark::State& state, int32_t N, std::size_t S) {
    std::vector<float> h = SteadyTaps(N, 1);
    firfilt_rrrf q = firfilt_rrrf_create(h.data(), static_cast<unsigned>(N));
    std::vector<float> x = Signal(S, 3);
    std::vector<float> y(S);
    for (auto _ : state) {
        firfilt_rrrf_execute_block(q, x.data(), static_cast<unsigned>(S), y.data());
        benchmark::ClobberMemory();
    }
    firfilt_rrrf_destroy(q);
    SetTapRate(state, N, S);
}
#endif

#if QUENZEL_BENCH_VOLK
// The usual dot-product FIR: the taps reversed, the history and the block
// joined in one buffer, one dot product per output.
void RunVolk(benchmark::State& state, int32_t N, std::size_t S) {
    const std::vector<float> h = SteadyTaps(N, 1);
    const std::size_t alignment = volk_get_alignment();
    const std::size_t n = static_cast<std::size_t>(N);
    float* reversed = static_cast<float*>(volk_malloc(n * sizeof(float), alignment));
    std::reverse_copy(h.begin(), h.end(), reversed);
    float* window = static_cast<float*>(volk_malloc((n - 1 + S) * sizeof(float), alignment));
    const std::vector<float> history = Signal(n - 1, 2);
    std::copy(history.begin(), history.end(), window);
    const std::vector<float> x = Signal(S, 3);
    std::vector<float> y(S);
    for (auto _ : state) {
        std::memcpy(window + n - 1, x.data(), S * sizeof(float));
        for (std::size_t j = 0; j < S; ++j) {
            volk_32f_x2_dot_prod_32f(&y[j], window + j, reversed, static_cast<unsigned>(N));
        }
        benchmark::ClobberMemory();
    }
    volk_free(window);
    volk_free(reversed);
    SetTapRate(state, N, S);
}
#endif

#if defined(__x86_64__)
void RunLimit(benchmark::State& state, void (*steps)(), int lanes) {
    for (auto _ : state) steps();
    state.counters["taps/s"] =
        benchmark::Counter(8000.0 * lanes, benchmark::Counter::kIsIterationInvariantRate);
}
#endif

std::string Name(const char* what, int32_t N, int32_t C, std::size_t S) {
    char text[96];
    std::snprintf(text, sizeof text, "%s/N:%d/C:%d/S:%zu", what, N, C, S);
    return text;
}

void RegisterAll() {
#if defined(__x86_64__)
    if (quenzel::cpu::HasAvx2()) {
        benchmark::RegisterBenchmark(
            "limit/128", [](benchmark::State& s) { RunLimit(s, quenzel::bench::FpSteps128, 4); });
        benchmark::RegisterBenchmark(
            "limit/256", [](benchmark::State& s) { RunLimit(s, quenzel::bench::FpSteps256, 8); });
    }
    if (quenzel::cpu::HasAvx512()) {
        benchmark::RegisterBenchmark(
            "limit/512", [](benchmark::State& s) { RunLimit(s, quenzel::bench::FpSteps512, 16); });
    }
#endif
    for (int32_t N : TapCounts) {
        for (int32_t C : ChannelCounts) {
            for (std::size_t S : BlockSizes) {
                for (const quenzel::KernelPath& p : quenzel::KernelPaths()) {
                    if (!p.runsHere()) continue;
                    const ConvolveKernel kernel = p.kernel;
                    benchmark::RegisterBenchmark(
                        Name(p.name, N, C, S).c_str(),
                        [=](benchmark::State& s) { RunKernel(s, kernel, N, C, S); });
                }
                if (static_cast<int64_t>(N) * C <= quenzel::HistoryCapacity) {
                    benchmark::RegisterBenchmark(
                        Name("apply", N, C, S).c_str(),
                        [=](benchmark::State& s) { RunApply(s, N, C, S); });
                }
                if (C != 1) continue;
#if QUENZEL_BENCH_LIQUID
                benchmark::RegisterBenchmark(Name("liquid", N, C, S).c_str(),
                                             [=](benchmark::State& s) { RunLiquid(s, N, S); });
#endif
#if QUENZEL_BENCH_VOLK
                benchmark::RegisterBenchmark(Name("volk", N, C, S).c_str(),
                                             [=](benchmark::State& s) { RunVolk(s, N, S); });
#endif
            }
        }
    }
#if defined(__x86_64__)
    for (int32_t N : {2205, 22051}) {
        for (int32_t C : ChannelCounts) {
            for (const quenzel::KernelPath& p : quenzel::KernelPaths()) {
                if (!p.runsHere() || p.path == quenzel::ConvolvePath::Reference) continue;
                const ConvolveKernel kernel = p.kernel;
                const std::size_t S = 16384;
                benchmark::RegisterBenchmark(
                    Name((std::string("cycles/") + p.name).c_str(), N, C, S).c_str(),
                    [=](benchmark::State& s) { RunCycles(s, kernel, N, C, S); })
                    ->Iterations(N >= 22051 ? 60 : 400);
            }
        }
    }
#endif
    for (int32_t N : GridTapCounts) {
        for (int32_t C : ChannelCounts) {
            for (std::size_t frames : GridFrames) {
                benchmark::RegisterBenchmark(
                    Name("grid", N, C, frames).c_str(),
                    [=](benchmark::State& s) { RunGrid(s, N, C, frames); });
            }
        }
    }
    // Subnormal samples (every product and most sums are then subnormal):
    // the results stay exact, the question is only what they cost, on each
    // instruction set (microcode assists differ between them and CPUs).
    for (int32_t N : {45, 221, 2205}) {
        for (const quenzel::KernelPath& p : quenzel::KernelPaths()) {
            if (!p.runsHere()) continue;
            const ConvolveKernel kernel = p.kernel;
            for (const auto& [label, scale] :
                 {std::pair{"normal", 1.0f}, std::pair{"subnormal", 1e-39f}}) {
                const std::string name = std::string("subnormal-") + label + "/" + p.name;
                benchmark::RegisterBenchmark(
                    Name(name.c_str(), N, 1, 1024).c_str(),
                    [=](benchmark::State& s) { RunKernel(s, kernel, N, 1, 1024, scale); });
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    char ghz[32];
    std::snprintf(ghz, sizeof ghz, "%.3f", CalibrateGigahertz());
    benchmark::AddCustomContext("calibrated_ghz", ghz);
#if defined(__x86_64__)
    std::snprintf(ghz, sizeof ghz, "%.3f", TickGigahertz());
    benchmark::AddCustomContext("tsc_ghz", ghz);
#endif
    const ConvolveKernel selected = quenzel::SelectedConvolveKernel();
    for (const quenzel::KernelPath& p : quenzel::KernelPaths())
        if (p.kernel == selected) benchmark::AddCustomContext("dispatched_kernel", p.name);
#if QUENZEL_BENCH_VOLK
    benchmark::AddCustomContext("volk_machine", volk_get_machine());
#endif
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
