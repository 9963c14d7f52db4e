// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Design time of the largest kernels: the host rule's longest (65535 taps)
// for every type and window, and explicit Kaiser designs of a million taps
// and of the engine's limit. Every tap costs one or two sines and a window
// value (one or two cosines, or a Bessel series).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "design/kernel.h"
#include "design/sine_cosine.h"
#include "quenzel.h"

namespace {

constexpr const char* TypeNames[] = {"lowpass", "highpass", "bandpass", "bandstop"};
constexpr const char* WindowNames[] = {"hamming", "hann", "blackman", "rectangular", "kaiser"};

void Design(benchmark::State& state) {
    const auto type = static_cast<int32_t>(state.range(0));
    const auto window = static_cast<int32_t>(state.range(1));
    const auto taps = static_cast<int32_t>(state.range(2));
    const quenzel::KernelShape shape{type, 1.0f, 48000.0f, 1000.0f, 5000.0f, window, taps, 8.0f};
    std::vector<float> h(static_cast<std::size_t>(taps)), w(h.size());
    for (auto _ : state) {
        quenzel::DesignKernelInto(shape, h.data(), w.data());
        benchmark::DoNotOptimize(h.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(TypeNames[type]) + "/" + WindowNames[window]);
    state.counters["ns/tap"] = benchmark::Counter(
        static_cast<double>(taps),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void LongestDesigns(benchmark::internal::Benchmark* b) {
    for (int64_t type = 0; type < 4; ++type)
        for (int64_t window = 0; window < 5; ++window) b->Args({type, window, 65535});
    b->Args({Lowpass, Kaiser, 1048575});
    b->Args({Bandpass, Kaiser, 16777215});
}

BENCHMARK(Design)->Apply(LongestDesigns)->Unit(benchmark::kMillisecond)->UseRealTime();

// One call on the arguments a 65535-tap design passes (n·ωc for n < 32768).
template <float (*Function)(float)>
void PerCall(benchmark::State& state) {
    std::vector<float> x(32768);
    for (std::size_t n = 0; n < x.size(); ++n)
        x[n] = static_cast<float>(n) * 0.1308997f;  // ωc at Fs 48000, Fc 1000
    for (auto _ : state) {
        float sum = 0.0f;
        for (const float v : x) sum += Function(v);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ns/call"] = benchmark::Counter(
        static_cast<double>(x.size()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

float PlatformSine(float x) {
    return std::sin(x);
}

float PlatformSineInDouble(float x) {
    return static_cast<float>(std::sin(static_cast<double>(x)));
}

BENCHMARK(PerCall<quenzel::Sine>)->Name("sine/library");
BENCHMARK(PerCall<quenzel::Cosine>)->Name("cosine/library");
BENCHMARK(PerCall<PlatformSine>)->Name("sine/platform_sinf");
BENCHMARK(PerCall<PlatformSineInDouble>)->Name("sine/platform_sin_double");

}  // namespace

BENCHMARK_MAIN();
