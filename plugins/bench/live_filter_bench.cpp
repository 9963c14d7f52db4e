// What a plugin instance costs on the audio thread: a block filtered, and
// the design a control change costs where no worker takes it (LADSPA, LV2
// hosts without one).
#include <benchmark/benchmark.h>

#include <vector>

#include "common/filter_controls.h"
#include "common/live_filter.h"

namespace {

using quenzel::plugin::FilterControls;
using quenzel::plugin::LiveFilter;

constexpr float Rate = 48000.0f;

// type, window, fc1, fc2, df, gain
const FilterControls Sets[] = {
    {0, 3, 3000, 0, 2000, 1},   // the load-time set: 49 taps at 48 kHz
    {2, 4, 500, 4000, 150, 1},  // 3201 taps
    {0, 4, 1000, 0, 20, 1},     // 24001 taps: the narrowest transition
};

void Design(benchmark::State& state) {
    const FilterControls& set = Sets[state.range(0)];
    LiveFilter* filter = LiveFilter::Create(1, Rate);
    for (auto _ : state) {
        benchmark::DoNotOptimize(filter->DesignSpare(set));
        filter->AdoptSpare();
    }
    state.counters["taps"] = 2 * filter->Latency() + 1;
    LiveFilter::Destroy(filter);
}
BENCHMARK(Design)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void Block(benchmark::State& state) {
    const auto channels = static_cast<int>(state.range(0));
    const auto frames = static_cast<std::size_t>(state.range(1));
    LiveFilter* filter = LiveFilter::Create(channels, Rate);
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
