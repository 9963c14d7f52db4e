// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The partitioned method (quenzel_filter_new_partitioned): not bit-exact, so
// held to accuracy against a float64 evaluation of the same convolution (the
// exact path's own error there is of the same order or larger: docs/speed.md);
// but deterministic, so any cutting of the stream
// into blocks, in place or not, gives the same bits. The FFT routines of
// every path give the scalar twin's bits. Real-time safety is in
// realtime_test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "fft/fft_kernels.h"
#include "fft/real_fft.h"
#include "quenzel_engine.h"
#include "test_support.h"
#if defined(QUENZEL_TEST_WIDE_CODE_ON_AVX2)
#  include "wide_code_on_avx2.h"
#endif

namespace quenzel {
namespace {

struct FilterDeleter {
    void operator()(QuenzelFilter* f) const { quenzel_filter_free(f); }
};
using FilterPtr = std::unique_ptr<QuenzelFilter, FilterDeleter>;

FilterPtr Partitioned(const std::vector<float>& h, int32_t C, int32_t maxBlock) {
    QuenzelStatus status = QUENZEL_NO_MEMORY;
    FilterPtr f(quenzel_filter_new_partitioned(h.data(), static_cast<int32_t>(h.size()), C,
                                               maxBlock, &status));
    EXPECT_EQ(status, QUENZEL_OK);
    return f;
}

// The float64 convolution of every `step`th frame (NaN elsewhere: not held
// against it); a step prime to every partition length.
std::vector<double> Float64Convolution(const std::vector<float>& h, int32_t C,
                                       const std::vector<float>& x, std::size_t step) {
    const auto channels = static_cast<std::size_t>(C);
    const std::size_t frames = x.size() / channels;
    std::vector<double> y(x.size(), std::nan(""));
    for (std::size_t j = 0; j < frames; j += step)
        for (std::size_t c = 0; c < channels; ++c) {
            double sum = 0.0;
            for (std::size_t k = 0; k < h.size() && k <= j; ++k)
                sum += static_cast<double>(h[k]) * static_cast<double>(x[(j - k) * channels + c]);
            y[j * channels + c] = sum;
        }
    return y;
}

// The largest |y − reference|, relative to the largest |reference|.
double ErrorOfFullScale(const std::vector<float>& y, const std::vector<double>& reference) {
    double error = 0.0, scale = 0.0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        if (std::isnan(reference[i])) continue;
        error = std::max(error, std::abs(static_cast<double>(y[i]) - reference[i]));
        scale = std::max(scale, std::abs(reference[i]));
    }
    return error / scale;
}

// Blocks of random lengths from 0 to `longest` frames.
std::vector<float> StreamThrough(QuenzelFilter* f, const std::vector<float>& x, int32_t C,
                                 uint32_t seed, std::size_t longest, bool inPlace) {
    std::mt19937 rng(seed);
    const auto channels = static_cast<std::size_t>(C);
    std::vector<float> y = inPlace ? x : std::vector<float>(x.size());
    for (std::size_t at = 0, frames = x.size() / channels; at < frames;) {
        const std::size_t n = std::min<std::size_t>(frames - at, rng() % (longest + 1));
        const float* in = (inPlace ? y.data() : x.data()) + at * channels;
        quenzel_filter_process(f, in, y.data() + at * channels, n);
        at += n;
    }
    return y;
}

struct Case {
    const char* name;
    int32_t taps;
    int32_t channels;
    int32_t maxBlock;
    std::size_t frames;
};

// Kernels from the head alone up to every partition length, block lengths
// from one frame to many times max_block, with decaying noise as taps (a
// room's response) on noise.
const Case Cases[] = {
    {"5 taps, 6 channels: the head alone", 5, 6, 64, 3000},
    {"64 taps: the head exactly", 64, 1, 64, 3000},
    {"65 taps: one tap past the head", 65, 2, 64, 3000},
    {"1000 taps, stereo, max_block 1", 1000, 2, 1, 6000},
    {"2205 taps, 3 channels, max_block 256", 2205, 3, 256, 12000},
    {"22051 taps, mono", 22051, 1, 64, 60000},
    {"70001 taps, mono: uniform beyond the longest length", 70001, 1, 128, 90000},
};

std::vector<float> RoomLike(int32_t N, uint32_t seed) {
    std::vector<float> h = testing::Uniform(static_cast<std::size_t>(N), seed);
    for (int32_t k = 0; k < N; ++k)
        h[static_cast<std::size_t>(k)] *=
            std::exp(-4.0f * static_cast<float>(k) / static_cast<float>(N));
    return h;
}

TEST(EnginePartitioned, TheConvolutionToItsStatedError) {
    uint32_t seed = 40;
    for (const Case& c : Cases) {
        const std::vector<float> h = RoomLike(c.taps, ++seed);
        const std::vector<float> x =
            testing::Uniform(c.frames * static_cast<std::size_t>(c.channels), ++seed);
        const std::size_t step = c.taps > 10000 ? 29 : c.taps > 500 ? 7 : 1;
        const std::vector<double> reference = Float64Convolution(h, c.channels, x, step);

        FilterPtr f = Partitioned(h, c.channels, c.maxBlock);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(quenzel_filter_latency(f.get()), (c.taps - 1) / 2) << c.name;
        const std::vector<float> y = StreamThrough(f.get(), x, c.channels, ++seed,
                                                   3 * static_cast<std::size_t>(c.maxBlock), false);
        const double error = ErrorOfFullScale(y, reference);
        // The documented bound; a wrong partition, seam or delay would be
        // of the order of the signal.
        EXPECT_LT(error, 1e-6) << c.name;
    }
}

TEST(EnginePartitioned, AnyCuttingOfTheStreamGivesTheSameBits) {
    const int32_t C = 2;
    const std::vector<float> h = RoomLike(5000, 3);
    const std::size_t frames = 40000;
    const std::vector<float> x = testing::Uniform(frames * C, 4);
    FilterPtr f = Partitioned(h, C, 64);
    std::vector<float> whole(x.size());
    quenzel_filter_process(f.get(), x.data(), whole.data(), frames);
    uint32_t seed = 5;
    for (const std::size_t longest :
         {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{129}, std::size_t{20000}}) {
        for (const bool inPlace : {false, true}) {
            quenzel_filter_reset(f.get());
            const std::vector<float> y = StreamThrough(f.get(), x, C, ++seed, longest, inPlace);
            EXPECT_TRUE(testing::SameBits(whole, y))
                << "blocks up to " << longest << (inPlace ? ", in place: " : ": ")
                << testing::FirstDifference(whole, y);
        }
    }
}

// Reset starts from silence; the history read back is the last taps − 1
// input frames exactly, and a new filter primed with it continues the
// stream to the method's accuracy (the partitions' phase differs); threads
// leave it on the caller's thread with the same output.
TEST(EnginePartitioned, HistoryResetPrimeAndThreadsAsForAnyFilter) {
    const int32_t N = 3001, C = 2;
    const std::vector<float> h = RoomLike(N, 7);
    const std::size_t frames = 20000;
    const std::vector<float> x = testing::Uniform(frames * C, 8);
    FilterPtr f = Partitioned(h, C, 64);
    EXPECT_EQ(quenzel_filter_history(f.get(), nullptr, 0), N - 1);
    std::vector<float> whole(x.size());
    quenzel_filter_process(f.get(), x.data(), whole.data(), frames);

    quenzel_filter_reset(f.get());
    std::vector<float> state(static_cast<std::size_t>(N - 1) * C, 1.0f);
    ASSERT_EQ(quenzel_filter_history(f.get(), state.data(), N - 1), N - 1);
    EXPECT_EQ(state, std::vector<float>(state.size(), 0.0f)) << "silence after a reset";
    quenzel_filter_set_threads(f.get(), 4);
    EXPECT_EQ(quenzel_filter_threads(f.get()), 1);
    std::vector<float> again(x.size());
    quenzel_filter_process(f.get(), x.data(), again.data(), frames);
    EXPECT_TRUE(testing::SameBits(whole, again))
        << "reset: " << testing::FirstDifference(whole, again);

    for (const std::size_t split : {std::size_t{1000}, std::size_t{7777}}) {
        FilterPtr first = Partitioned(h, C, 64);
        std::vector<float> head(split * C);
        quenzel_filter_process(first.get(), x.data(), head.data(), split);
        ASSERT_EQ(quenzel_filter_history(first.get(), state.data(), N - 1), N - 1);
        // Oldest first; silence before the stream began.
        const std::size_t kept = std::min<std::size_t>(split, N - 1);
        for (std::size_t i = 0; i < state.size(); ++i) {
            const std::size_t before = state.size() - kept * C;
            ASSERT_EQ(state[i], i < before ? 0.0f : x[split * C - kept * C + (i - before)])
                << "split " << split << ", " << i;
        }
        FilterPtr second = Partitioned(h, C, 64);
        quenzel_filter_prime(second.get(), state.data(), N - 1);
        std::vector<float> rest(x.size() - split * C);
        quenzel_filter_process(second.get(), x.data() + split * C, rest.data(), frames - split);
        double error = 0.0, scale = 0.0;
        for (std::size_t i = 0; i < rest.size(); ++i) {
            error = std::max(error, static_cast<double>(std::abs(rest[i] - whole[split * C + i])));
            scale = std::max(scale, static_cast<double>(std::abs(whole[split * C + i])));
        }
        EXPECT_LT(error / scale, 1e-6) << "primed with the history, split " << split;
    }
}

TEST(EnginePartitioned, RefusalsCarryTheirStatus) {
    const float finite[] = {0.5f, 0.25f, 0.5f};
    const float infinite[] = {0.5f, INFINITY, 0.5f};
    const struct {
        const float* taps;
        int32_t count, channels, maxBlock;
        QuenzelStatus status;
    } refused[] = {
        {nullptr, 3, 1, 64, QUENZEL_BAD_ARGUMENT},
        {finite, 0, 1, 64, QUENZEL_BAD_TAPS},
        {infinite, 3, 1, 64, QUENZEL_BAD_TAPS},
        {finite, 3, 0, 64, QUENZEL_BAD_CHANNELS},
        {finite, 3, 1, 0, QUENZEL_BAD_ARGUMENT},
        {finite, 3, QUENZEL_MAX_FILTER_SAMPLES, 64, QUENZEL_TOO_LONG},
    };
    for (const auto& r : refused) {
        QuenzelStatus status = QUENZEL_OK;
        EXPECT_EQ(quenzel_filter_new_partitioned(r.taps, r.count, r.channels, r.maxBlock, &status),
                  nullptr);
        EXPECT_EQ(status, r.status)
            << r.count << " taps, " << r.channels << " channels, max_block " << r.maxBlock;
    }
    FilterPtr one(quenzel_filter_new_partitioned(finite, 3, 2, 1 << 30, nullptr));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(quenzel_filter_tap_count(one.get()), 3);
    EXPECT_EQ(quenzel_filter_channels(one.get()), 2);
    EXPECT_EQ(quenzel_filter_taps(one.get())[1], 0.25f);
}

// Every path of the table, and the AVX-512 routines' code built for AVX2,
// which runs where AVX2 does.
std::vector<fft::FftKernels> FftPathsToTest() {
    const auto table = fft::FftKernelPaths();
    std::vector<fft::FftKernels> paths(table.begin(), table.end());
#if defined(QUENZEL_TEST_WIDE_CODE_ON_AVX2)
    paths.push_back(testing::FftAvx512CodeOnAvx2());
#endif
    return paths;
}

// The transform itself: the scalar twin against a float64 DFT, and every
// vector path against the scalar twin, bit for bit, at every length the
// passes treat differently (shorter than a vector, short strides, long).
TEST(FftKernels, EveryPathGivesTheScalarTwinsBits) {
    const auto paths = FftPathsToTest();
    for (const std::size_t n : {2u, 4u, 8u, 16u, 32u, 64u, 512u, 4096u}) {
        const std::vector<float> time = testing::Uniform(2 * n, static_cast<uint32_t>(n));
        std::vector<std::vector<float>> forward, inverse;
        for (const fft::FftKernels& path : paths) {
            if (!path.runsHere()) continue;
            fft::RealFft t;
            ASSERT_TRUE(t.Init(n, path));
            std::vector<float> spectrum(2 * n), work(t.WorkSize()), back(2 * n);
            t.Forward(time.data(), spectrum.data(), spectrum.data() + n, work.data());
            t.Inverse(spectrum.data(), spectrum.data() + n, back.data(), work.data());
            forward.push_back(spectrum);
            inverse.push_back(back);
            EXPECT_TRUE(testing::SameBits(forward.front(), spectrum))
                << path.name << ", n " << n << ": "
                << testing::FirstDifference(forward.front(), spectrum);
            EXPECT_TRUE(testing::SameBits(inverse.front(), back)) << path.name << ", n " << n;
        }
        // Forward gives twice the DFT, packed; Inverse 2N times the round
        // trip. (The float64 DFT is quadratic: the lengths up to 512.)
        if (n > 512) continue;
        const std::vector<float>& s = forward.front();
        const double pi = 3.14159265358979323846;
        double error = 0.0, scale = 0.0;
        for (std::size_t k = 0; k <= n; ++k) {
            std::complex<double> sum = 0.0;
            for (std::size_t j = 0; j < 2 * n; ++j)
                sum += static_cast<double>(time[j]) *
                       std::polar(1.0, -pi * static_cast<double>(j * k) / static_cast<double>(n));
            const auto d = [&](std::size_t i) { return static_cast<double>(s[i]); };
            const std::complex<double> got = k == 0   ? std::complex<double>(d(0), 0.0)
                                             : k == n ? std::complex<double>(d(n), 0.0)
                                                      : std::complex<double>(d(k), d(n + k));
            error = std::max(error, std::abs(got / 2.0 - sum));
            scale = std::max(scale, std::abs(sum));
        }
        EXPECT_LT(error / scale, 1e-6) << "forward, n " << n;
        for (std::size_t j = 0; j < 2 * n; ++j)
            EXPECT_NEAR(inverse.front()[j] / static_cast<float>(4 * n), time[j], 1e-6)
                << "round trip, n " << n;
    }
}

// The widest entry that runs is the one filters get; QUENZEL_EXPECT_WIDEST_PATH
// names it where the CPU is known, as under an emulated CPU model.
TEST(FftKernels, FiltersGetTheWidestPathThatRuns) {
    const fft::FftKernels* widest = nullptr;
    for (const fft::FftKernels& path : fft::FftKernelPaths()) {
        if (path.runsHere()) widest = &path;
    }
    ASSERT_NE(widest, nullptr);
    EXPECT_EQ(&fft::SelectedFftKernels(), widest);
    if (const char* expected = std::getenv("QUENZEL_EXPECT_WIDEST_PATH")) {
        EXPECT_STREQ(widest->name, expected);
    }
}

TEST(FftKernels, HeadAndProductsMatchTheScalarTwin) {
    const auto paths = FftPathsToTest();
    const std::vector<float> a = testing::Uniform(300, 1), b = testing::Uniform(300, 2),
                             acc = testing::Uniform(300, 3);
    std::vector<std::vector<float>> heads, products;
    for (const fft::FftKernels& path : paths) {
        if (!path.runsHere()) continue;
        std::vector<float> head(77);
        path.directHead(a.data(), b.data(), 61, head.data(), head.size());
        std::vector<float> product = acc;
        path.multiplyAccumulate(product.data(), product.data() + 150, a.data(), a.data() + 150,
                                b.data(), b.data() + 150, 147);
        heads.push_back(head);
        products.push_back(product);
        EXPECT_TRUE(testing::SameBits(heads.front(), head)) << path.name;
        EXPECT_TRUE(testing::SameBits(products.front(), product)) << path.name;
    }
    double sum = 0.0;
    for (std::size_t k = 0; k < 61; ++k)
        sum += static_cast<double>(b[k]) * static_cast<double>(a[5 + k]);
    EXPECT_NEAR(heads.front()[5], sum, 1e-5);
}

}  // namespace
}  // namespace quenzel
