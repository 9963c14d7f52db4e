// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Offline speed through the engine's C interface: one filter's own threads
// (quenzel_filter_set_threads) on blocks of 65536 frames, and the FFT method
// beside the direct form. Counter taps/s: tap-outputs per second (N × frames
// × channels per call), whatever the method, so that the rates compare.
//
// scaling/…: the speed-up of a pool of T threads over one thread, measured
// at the same moment: every iteration filters the same block on one thread
// and then on the pool (twice, the second timed, so that the workers are
// awake as in a stream of blocks), and the counter is the median of the
// iterations' ratios. Workers free or pinned to CPUs of their own. Counter
// ceiling: in the same iterations, T threads of the benchmark's own, each
// with a filter (history) of its own, filter 1/T of the block's frames at
// once, without a pool: one thread's time for the whole block over the
// longest time any of them took, each timing itself from the moment it
// runs, so that waking them (which no pool in a stream of blocks pays) does
// not count against them. That is what the machine's cores give a job of T
// equal parts at that moment (other processes on the cores slow some of
// them down). of_ceiling: the pool's speed-up over that in the same
// iteration, the median.
//
// Usage: quenzel_threads_bench [benchmark options]; run it alone on the
// machine if you can: every thread count shares the cores with whatever else
// runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/parallel_block.h"
#include "engine/worker_pool.h"
#include "filter/filter_block.h"
#include "filter/kernel_paths.h"
#include "quenzel_engine.h"

namespace {

constexpr std::size_t Frames = 65536;

std::vector<float> Signal(std::size_t n, uint32_t seed, float scale) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& s : v) s = uniform(rng) * scale;
    return v;
}

enum class Method { Direct, Fft };

void Run(benchmark::State& state, Method method, int32_t N, int32_t C, int32_t threads,
         std::size_t frames) {
    const std::vector<float> h =
        Signal(static_cast<std::size_t>(N), 1, 2.0f / static_cast<float>(N));
    QuenzelFilter* f = method == Method::Direct
                           ? quenzel_filter_new_with_taps(h.data(), N, C, nullptr)
                           : quenzel_filter_new_fft(h.data(), N, C, nullptr);
    if (f == nullptr) {
        state.SkipWithError("no such filter in this build");
        return;
    }
    quenzel_filter_set_threads(f, threads);
    const std::vector<float> x = Signal(frames * static_cast<std::size_t>(C), 2, 1.0f);
    std::vector<float> y(x.size());
    for (auto _ : state) {
        quenzel_filter_process(f, x.data(), y.data(), frames);
        benchmark::ClobberMemory();
    }
    state.counters["taps/s"] = benchmark::Counter(
        static_cast<double>(N) * static_cast<double>(frames) * static_cast<double>(C),
        benchmark::Counter::kIsIterationInvariantRate);
    state.counters["threads"] = quenzel_filter_threads(f);
    quenzel_filter_free(f);
}

// One stream's history, for the block step called directly.
struct History {
    std::vector<float> storage;
    quenzel::MovingHistory moving;
    explicit History(std::size_t span)
        : storage(quenzel::HistoryStorageFactor * span, 0.0f),
          moving{storage.data(), storage.size(), storage.data()} {}
};

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void Scaling(benchmark::State& state, int32_t N, int32_t C, int32_t threads,
             quenzel::WorkerPool::Placement placement) {
    const std::vector<float> h =
        Signal(static_cast<std::size_t>(N), 1, 2.0f / static_cast<float>(N));
    const std::size_t span = static_cast<std::size_t>(N) * static_cast<std::size_t>(C);
    const std::size_t S = Frames * static_cast<std::size_t>(C);
    const std::vector<float> x = Signal(S, 2, 1.0f);
    std::vector<float> y(S);
    quenzel::WorkerPool* pool = quenzel::WorkerPool::Create(threads, placement);
    if (pool == nullptr || pool->Threads() != threads) {
        quenzel::WorkerPool::Destroy(pool);
        state.SkipWithError("the system gave fewer threads");
        return;
    }
    std::vector<float> stage(quenzel::ParallelStageSize(span));
    History one(span), many(span);
    const quenzel::ConvolveKernel kernel = quenzel::SelectedConvolveKernel();

    // The independent threads: each waits at `start`, filters its share of
    // the frames (whole frames, the first ones take the remainder), records
    // how long that took and arrives at `done`; they block between rounds,
    // so they take no core while the pool runs.
    std::barrier<> start(threads + 1), done(threads + 1);
    bool stopping = false;
    std::vector<std::thread> independent;
    std::vector<double> worked(static_cast<std::size_t>(threads));
    std::vector<std::unique_ptr<History>> histories;
    std::vector<std::vector<float>> outputs(static_cast<std::size_t>(threads),
                                            std::vector<float>(S));
    for (int32_t t = 0; t < threads; ++t) histories.push_back(std::make_unique<History>(span));
    const std::size_t T = static_cast<std::size_t>(threads);
    for (std::size_t t = 0; t < T; ++t) {
        const std::size_t first = t * (Frames / T) + std::min(t, Frames % T);
        const std::size_t count = Frames / T + (t < Frames % T ? 1 : 0);
        const std::size_t offset = first * static_cast<std::size_t>(C);
        const std::size_t samples = count * static_cast<std::size_t>(C);
        independent.emplace_back([&, t, offset, samples] {
            for (;;) {
                start.arrive_and_wait();
                if (stopping) return;
                const auto begin = std::chrono::steady_clock::now();
                quenzel::FilterBlock(kernel, h.data(), N, C, histories[t]->moving,
                                     x.data() + offset, outputs[t].data(), samples);
                worked[t] = Seconds(begin, std::chrono::steady_clock::now());
                done.arrive_and_wait();
            }
        });
    }

    std::vector<double> ratios, ceilings, shares;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        quenzel::FilterBlock(kernel, h.data(), N, C, one.moving, x.data(), y.data(), S);
        const auto t1 = std::chrono::steady_clock::now();
        for (int pass = 0; pass < 2; ++pass) {
            const auto t2 = std::chrono::steady_clock::now();
            quenzel::FilterBlockParallel(*pool, kernel, h.data(), N, C, many.moving, stage.data(),
                                         stage.size(), x.data(), y.data(), S);
            const auto t3 = std::chrono::steady_clock::now();
            if (pass == 1) ratios.push_back(Seconds(t0, t1) / Seconds(t2, t3));
        }
        start.arrive_and_wait();
        done.arrive_and_wait();
        ceilings.push_back(Seconds(t0, t1) / *std::max_element(worked.begin(), worked.end()));
        shares.push_back(ratios.back() / ceilings.back());
        benchmark::ClobberMemory();
    }
    stopping = true;
    start.arrive_and_wait();
    for (std::thread& t : independent) t.join();
    std::nth_element(ceilings.begin(),
                     ceilings.begin() + static_cast<std::ptrdiff_t>(ceilings.size() / 2),
                     ceilings.end());
    state.counters["ceiling"] = ceilings[ceilings.size() / 2];
    std::nth_element(shares.begin(),
                     shares.begin() + static_cast<std::ptrdiff_t>(shares.size() / 2), shares.end());
    state.counters["of_ceiling"] = shares[shares.size() / 2];
    std::nth_element(ratios.begin(),
                     ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end());
    const double speedup = ratios[ratios.size() / 2];
    state.counters["speedup"] = speedup;
    state.counters["per_thread"] = speedup / threads;
    state.counters["threads"] = threads;
    quenzel::WorkerPool::Destroy(pool);
}

void RegisterAll() {
    const int32_t cores = quenzel::WorkerPool::AvailableCores();
    std::vector<int32_t> counts = {1, 2, 4, 8};
    if (cores > 8) counts.push_back(cores);
    char name[96];
    for (int32_t N : {221, 2205, 22051}) {
        for (int32_t C : {1, 2}) {
            for (int32_t T : counts) {
                std::snprintf(name, sizeof name, "direct/N:%d/C:%d/T:%d", N, C, T);
                benchmark::RegisterBenchmark(name, [=](benchmark::State& s) {
                    Run(s, Method::Direct, N, C, T, Frames);
                })->UseRealTime();
            }
            for (int32_t T : counts) {
                if (T == 1) continue;
                for (const auto& [label, placement] :
                     {std::pair{"free", quenzel::WorkerPool::Placement::Free},
                      std::pair{"pinned", quenzel::WorkerPool::Placement::Pinned}}) {
                    std::snprintf(name, sizeof name, "scaling/%s/N:%d/C:%d/T:%d", label, N, C, T);
                    const auto where = placement;
                    benchmark::RegisterBenchmark(
                        name, [=](benchmark::State& s) { Scaling(s, N, C, T, where); })
                        ->Iterations(N >= 22051 ? 6 : 40)
                        ->UseRealTime();
                }
            }
            if (N < 2205) continue;
            // The FFT method on the blocks it is made for: many segments per
            // call, so that the threads have segments to share.
            for (int32_t T : {1, cores}) {
                std::snprintf(name, sizeof name, "fft/N:%d/C:%d/T:%d", N, C, T);
                benchmark::RegisterBenchmark(name, [=](benchmark::State& s) {
                    Run(s, Method::Fft, N, C, T, 16 * Frames);
                })->UseRealTime();
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
