// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The vector kernels inside Quenzel.dll against the plain loop, bit for bit,
// as a Windows host sees them: streams of every kind of sample (signed zeros,
// subnormals, infinities, NaN with distinct payloads) for one to eight
// channels and kernels up to thousands of taps, cut into blocks of awkward
// sizes, each call made at alternating stack phases.
#define WIN32_LEAN_AND_MEAN
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gtest_host.h"
#include "host_support.h"
#include "quenzel.h"
#include "stack_phase.h"

namespace {

using host::Bits;
using host::FromBits;
using host::ReferenceFilter;

const void* applyFn = nullptr;
const void* setFn = nullptr;
std::uintptr_t nextPhase = 0;

std::uintptr_t Arg(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

void Apply(float* samples, std::size_t count) {
    CallWithStackPhase(applyFn, Arg(samples), static_cast<std::uint32_t>(count * sizeof(float)),
                       nextPhase);
    nextPhase ^= 16;
}

void Set(const FilterParameters& p) {
    CallWithStackPhase(setFn, Arg(&p), 0, nextPhase);
    nextPhase ^= 16;
}

struct Lcg {
    std::uint32_t s;
    std::uint32_t Next() { return s = s * 1664525u + 1013904223u; }
    std::uint32_t Below(std::uint32_t n) { return (Next() >> 8) % n; }
};

// Mostly ordinary samples in [-1, 1), and one in eight special.
std::vector<float> SpecialSignal(std::size_t n, std::uint32_t seed) {
    static const std::uint32_t specials[] = {
        0x00000000u, 0x80000000u,  // ±0
        0x00000001u, 0x807FFFFFu,  // subnormals
        0x7F800000u, 0xFF800000u,  // ±inf
        0x7FC00000u, 0xFFC12345u,  // NaN of two signs and payloads
        0x7F7FFFFFu,               // the largest float: products overflow
    };
    Lcg rng{seed};
    std::vector<float> x(n);
    for (float& v : x) {
        const std::uint32_t r = rng.Next();
        v = r % 8 == 0 ? FromBits(specials[rng.Below(sizeof specials / sizeof specials[0])])
                       : static_cast<float>(static_cast<std::int32_t>(r)) * 0x1p-31f;
    }
    return x;
}

// The taps the DLL applies, from its response to a unit impulse in channel
// 0 after a fresh set: output frame k of channel 0 is h[k]. The cases use
// windows whose end taps are not zero, so the length comes out exact. Read
// through the kernel under test, they are checked against the designed taps
// quenzel_engine.dll hands out (DesignedTaps), so that a kernel fault that
// looks like other taps (all signs flipped, say) cannot hide.
std::vector<float> RevealKernel(const FilterParameters& p, std::size_t maxFrames) {
    Set(p);
    const std::size_t C = static_cast<std::size_t>(p.Channels);
    std::vector<float> block(maxFrames * C, 0.0f);
    block[0] = 1.0f;
    Apply(block.data(), block.size());
    std::vector<float> h(maxFrames);
    for (std::size_t k = 0; k < maxFrames; ++k) h[k] = block[k * C];
    while (!h.empty() && h.back() == 0.0f) h.pop_back();
    Set(p);  // clears the history the impulse left
    return h;
}

const void* engineNew = nullptr;
const void* engineTaps = nullptr;
const void* engineTapCount = nullptr;
const void* engineFree = nullptr;

std::vector<float> DesignedTaps(const FilterParameters& p) {
    const std::uintptr_t filter = CallWithStackPhase(engineNew, Arg(&p), 0, 0);
    if (filter == 0) return {};
    const auto* taps =
        reinterpret_cast<const float*>(CallWithStackPhase(engineTaps, filter, 0, 16));
    const auto n = static_cast<std::size_t>(
        static_cast<std::uint32_t>(CallWithStackPhase(engineTapCount, filter, 0, 0)));
    std::vector<float> h(taps, taps + n);
    CallWithStackPhase(engineFree, filter, 0, 16);
    return h;
}

struct Case {
    const char* name;
    FilterParameters p;
    std::size_t maxTaps;
    std::size_t frames;
    std::size_t maxBlockFrames;
};

const Case Cases[] = {
    {"MonoKaiserLowpass4411Taps",
     {1, Lowpass, Kaiser, 44100.0f, 3000.0f, 0.0f, 1.0f, 100.0f},
     5000,
     12000,
     1500},
    {"MonoHammingHighpass",
     {1, Highpass, Hamming, 44100.0f, 2000.0f, 0.0f, 1.0f, 800.0f},
     400,
     6000,
     300},
    {"StereoRectangularBandpass",
     {2, Bandpass, Rectangular, 48000.0f, 500.0f, 3000.0f, 2.0f, 1000.0f},
     400,
     6000,
     200},
    {"ThreeChannelsKaiserBandstop",
     {3, Bandstop, Kaiser, 44100.0f, 1000.0f, 4000.0f, 1.0f, 700.0f},
     800,
     3000,
     500},
    {"FourChannelsHammingLowpass",
     {4, Lowpass, Hamming, 44100.0f, 5000.0f, 0.0f, 1.0f, 1500.0f},
     200,
     3000,
     100},
    {"FiveChannelsRectangularLowpass",
     {5, Lowpass, Rectangular, 44100.0f, 5000.0f, 0.0f, 1.0f, 2000.0f},
     100,
     2000,
     90},
    {"SixChannelsKaiserHighpass",
     {6, Highpass, Kaiser, 44100.0f, 3000.0f, 0.0f, 1.0f, 400.0f},
     1200,
     2000,
     700},
    {"SevenChannelsHammingBandpass",
     {7, Bandpass, Hamming, 44100.0f, 1000.0f, 5000.0f, 1.0f, 1200.0f},
     200,
     1500,
     64},
    {"EightChannelsRectangularHighpass",
     {8, Highpass, Rectangular, 44100.0f, 6000.0f, 0.0f, 1.0f, 900.0f},
     200,
     1500,
     40},
};

// Both DLLs loaded once for every case, as a host keeps them.
class DllKernels : public testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() {
        module = LoadLibraryA(host::ModulePath("Quenzel.dll").c_str());
        engine = LoadLibraryA(host::ModulePath("quenzel_engine.dll").c_str());
        if (module == nullptr || engine == nullptr) return;
        applyFn = reinterpret_cast<const void*>(GetProcAddress(module, "fnApplyFilterCallback"));
        setFn = reinterpret_cast<const void*>(GetProcAddress(module, "fnFiltersSetParameters"));
        engineNew = reinterpret_cast<const void*>(GetProcAddress(engine, "quenzel_filter_new"));
        engineTaps = reinterpret_cast<const void*>(GetProcAddress(engine, "quenzel_filter_taps"));
        engineTapCount =
            reinterpret_cast<const void*>(GetProcAddress(engine, "quenzel_filter_tap_count"));
        engineFree = reinterpret_cast<const void*>(GetProcAddress(engine, "quenzel_filter_free"));
        char path[MAX_PATH] = {};
        GetModuleFileNameA(module, path, MAX_PATH);
        std::printf("loaded %s\n", path);
    }
    static void TearDownTestSuite() {
        EXPECT_TRUE(engine == nullptr || FreeLibrary(engine) != 0);
        EXPECT_TRUE(module == nullptr || FreeLibrary(module) != 0);
    }
    void SetUp() override {
        ASSERT_TRUE(module != nullptr && engine != nullptr)
            << "LoadLibrary: error " << GetLastError();
        ASSERT_TRUE(applyFn && setFn && engineNew && engineTaps && engineTapCount && engineFree);
    }
    static inline HMODULE module = nullptr;
    static inline HMODULE engine = nullptr;
};

}  // namespace

// Streams of special samples, 1 to 8 channels, bit-identical to the plain loop.
TEST_P(DllKernels, StreamMatchesThePlainLoop) {
    const Case& c = GetParam();
    const std::size_t C = static_cast<std::size_t>(c.p.Channels);
    const std::vector<float> h = RevealKernel(c.p, c.maxTaps);
    ASSERT_TRUE(h.size() % 2 == 1 && h.size() < c.maxTaps) << h.size() << " taps revealed";
    const std::vector<float> designed = DesignedTaps(c.p);
    EXPECT_TRUE(designed.size() == h.size() &&
                std::memcmp(designed.data(), h.data(), h.size() * sizeof(float)) == 0)
        << "the impulse response is not the " << designed.size() << " designed taps";
    const std::vector<float> x = SpecialSignal(c.frames * C, static_cast<std::uint32_t>(h.size()));
    const std::vector<float> expected = ReferenceFilter(h, C, x);
    std::vector<float> y = x;
    Lcg cuts{static_cast<std::uint32_t>(99 + h.size())};
    for (std::size_t at = 0; at < y.size();) {
        // Whole frames: now and then none, or a single one.
        const std::size_t frames = cuts.Below(static_cast<std::uint32_t>(c.maxBlockFrames + 1));
        const std::size_t n = frames * C < y.size() - at ? frames * C : y.size() - at;
        Apply(y.data() + at, n);
        at += n;
    }
    std::size_t mismatches = 0, first = 0;
    for (std::size_t j = 0; j < y.size(); ++j)
        if (Bits(y[j]) != Bits(expected[j]) && mismatches++ == 0) first = j;
    EXPECT_EQ(mismatches, 0u) << host::Format(
        "%u taps: %u of %u samples differ, first at %u: 0x%08X, expected 0x%08X",
        static_cast<unsigned>(h.size()), static_cast<unsigned>(mismatches),
        static_cast<unsigned>(y.size()), static_cast<unsigned>(first), Bits(y[first]),
        Bits(expected[first]));
}

INSTANTIATE_TEST_SUITE_P(SpecialSamples, DllKernels, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& param) {
                             return param.param.name;
                         });
