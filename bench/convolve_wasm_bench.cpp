// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// WebAssembly SIMD kernel against the reference loop, both from the same
// SIMD build, called directly as the engine calls them, under Node.
//
// Prints a Markdown table of tap-outputs per second (N × S per call), the
// median over repetitions run in alternation so that outside load spreads
// over both kernels. Usage: node quenzel_wasm_bench.js [repetitions]
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "filter/kernel_paths.h"

namespace {

using quenzel::ConvolveKernel;
using quenzel::ConvolvePath;

const int32_t TapCounts[] = {5, 45, 221, 2205};
const int32_t ChannelCounts[] = {1, 2, 6};
const std::size_t BlockSizes[] = {128, 1024, 16384};

// The seed fixes the sequence, so a run with the same seeds filters the same values, each in [-1,
// 1).
std::vector<float> Uniform(std::size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& s : v) s = uniform(rng);
    return v;
}

// Inputs and output for one N, C, S combination, shared by both kernels. S counts single samples,
// not frames, so x and y hold S entries whatever C is, while history holds N × C. Each call
// overwrites y.
struct Case {
    int32_t N;
    int32_t C;
    std::size_t S;
    std::vector<float> h;
    std::vector<float> history;
    std::vector<float> x;
    std::vector<float> y;
};

// Calls per timed repetition, so that one lasts about `seconds`.
int CallsFor(ConvolveKernel kernel, Case& c, double seconds) {
    int calls = 1;
    for (;;) {
        const double start = emscripten_get_now();
        for (int i = 0; i < calls; ++i)
            kernel(c.h.data(), c.N, c.C, c.history.data(), c.x.data(), c.S, c.y.data());
        const double ms = emscripten_get_now() - start;
        // The cap is tested before growing, so the count returned can pass 1 << 24, yet at 0.05
        // seconds the next count still fits an int.
        if (ms >= seconds * 1000.0 || calls >= (1 << 24)) return calls;
        // Below 1 ms the reading is too coarse to scale from, and could be zero, so the count just
        // grows tenfold. If 100 calls take 2 ms, a target of 50 ms gives 100 × 50 / 2 = 2500. At
        // least one more call is added each round, so the loop cannot stall.
        calls = ms < 1.0 ? calls * 10
                         : std::max(calls + 1, static_cast<int>(calls * seconds * 1000.0 / ms));
    }
}

// Tap-outputs per second of one repetition.
double Rate(ConvolveKernel kernel, Case& c, int calls) {
    const double start = emscripten_get_now();
    for (int i = 0; i < calls; ++i)
        kernel(c.h.data(), c.N, c.C, c.history.data(), c.x.data(), c.S, c.y.data());
    const double seconds = (emscripten_get_now() - start) / 1000.0;
    // The product is formed in double because N × S × calls can exceed 32 bits.
    return static_cast<double>(c.N) * static_cast<double>(c.S) * calls / seconds;
}

// Takes a copy, since sorting reorders it. The vector must not be empty; main ensures that by
// running at least one repetition.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, which max raises to 1.
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const ConvolveKernel reference = quenzel::ConvolveKernelFor(ConvolvePath::Reference);
    const ConvolveKernel simd = quenzel::ConvolveKernelFor(ConvolvePath::WasmSimd);
    if (simd == nullptr) {
        std::fprintf(stderr, "this build has no wasm_simd kernel\n");
        return 1;
    }
    std::printf("| N | C | S | reference Gtap/s | wasm_simd Gtap/s | speed-up | (best runs) |\n");
    std::printf("|---:|---:|---:|---:|---:|---:|---:|\n");
    uint32_t seed = 1;
    for (const int32_t N : TapCounts) {
        for (const int32_t C : ChannelCounts) {
            for (const std::size_t S : BlockSizes) {
                // Braced initialisers are evaluated left to right, so h, history and x take seeds
                // 1, 2, 3 in the first case, 4, 5, 6 in the next.
                Case c{N,
                       C,
                       S,
                       Uniform(static_cast<std::size_t>(N), seed++),
                       Uniform(static_cast<std::size_t>(N) * static_cast<std::size_t>(C), seed++),
                       Uniform(S, seed++),
                       std::vector<float>(S)};
                // The speed of a wrong answer means nothing.
                std::vector<float> expected(S);
                reference(c.h.data(), N, C, c.history.data(), c.x.data(), S, expected.data());
                simd(c.h.data(), N, C, c.history.data(), c.x.data(), S, c.y.data());
                // Compares bits, not values: even 0.0 against -0.0 counts as a difference and ends
                // the run.
                if (std::memcmp(expected.data(), c.y.data(), S * sizeof(float)) != 0) {
                    std::fprintf(stderr, "N %d C %d S %zu: wasm_simd differs from the reference\n",
                                 N, C, S);
                    return 1;
                }
                // Each kernel gets its own count, so a repetition lasts about 50 ms for either,
                // however far their speeds differ.
                const int referenceCalls = CallsFor(reference, c, 0.05);
                const int simdCalls = CallsFor(simd, c, 0.05);
                std::vector<double> r, s;
                for (int i = 0; i < repetitions; ++i) {
                    r.push_back(Rate(reference, c, referenceCalls));
                    s.push_back(Rate(simd, c, simdCalls));
                }
                // The speed-up column divides the two medians; it is not the median of
                // per-repetition ratios.
                const double rm = Median(r), sm = Median(s);
                const double rb = *std::max_element(r.begin(), r.end());
                const double sb = *std::max_element(s.begin(), s.end());
                std::printf("| %d | %d | %zu | %.2f | %.2f | %.1f× | %.1f× |\n", N, C, S, rm / 1e9,
                            sm / 1e9, sm / rm, sb / rb);
                // Shows each row as soon as its case is done.
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
