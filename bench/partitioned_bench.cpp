// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The partitioned method on an audio thread's blocks: a second of audio at
// 48 kHz in blocks of S frames through quenzel_filter_process, one core: the
// time per iteration is the CPU time a second of audio costs (1 ms is 0.1 %
// of a core in real time); worst_call_us is the longest single call seen
// (a preempted call counts too: read the low figures). The name ends with
// the FFT path in use.
//
// Usage: quenzel_partitioned_bench [benchmark options]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "fft/fft_kernels.h"
#include "quenzel_engine.h"

namespace {

constexpr std::size_t Rate = 48000;

std::vector<float> Signal(std::size_t n, uint32_t seed, float scale) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& s : v) s = uniform(rng) * scale;
    return v;
}

void Run(benchmark::State& state, int32_t N, int32_t C, std::size_t S) {
    const std::vector<float> h =
        Signal(static_cast<std::size_t>(N), 1, 2.0f / static_cast<float>(N));
    QuenzelFilter* f =
        quenzel_filter_new_partitioned(h.data(), N, C, static_cast<int32_t>(S), nullptr);
    if (f == nullptr) {
        state.SkipWithError("no memory");
        return;
    }
    const std::size_t frames = Rate / S * S;
    const std::vector<float> x = Signal(frames * static_cast<std::size_t>(C), 2, 1.0f);
    std::vector<float> y(x.size());
    // The longest single call: what an audio thread's deadline must allow.
    double worst = 0.0;
    for (auto _ : state) {
        for (std::size_t at = 0; at < frames; at += S) {
            const auto start = std::chrono::steady_clock::now();
            quenzel_filter_process(f, x.data() + at * static_cast<std::size_t>(C),
                                   y.data() + at * static_cast<std::size_t>(C), S);
            worst = std::max(
                worst,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        benchmark::ClobberMemory();
    }
    state.counters["worst_call_us"] = worst * 1e6;
    quenzel_filter_free(f);
}

void RegisterAll() {
    char name[96];
    for (int32_t N : {2205, 22051, 220501}) {
        for (int32_t C : {1, 2}) {
            for (std::size_t S : {std::size_t{64}, std::size_t{256}}) {
                std::snprintf(name, sizeof name, "partitioned/N:%d/C:%d/S:%zu/%s", N, C, S,
                              quenzel::fft::SelectedFftKernels().name);
                benchmark::RegisterBenchmark(name, [=](benchmark::State& s) {
                    Run(s, N, C, S);
                })->Unit(benchmark::kMillisecond);
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
