// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The vector kernels against the scalar loop, bit for bit: every shape of
// block (head straddling the history, narrow tails, blocks shorter than one
// vector or than the history), every channel count, and samples of every
// kind; then whole streams through fnApplyFilterCallback on each path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "cpu/cpu_features.h"
#include "test_support.h"
#if defined(QUENZEL_TEST_WIDE_CODE_ON_AVX2)
#  include "wide_code_on_avx2.h"
#endif

namespace quenzel {
namespace {

using testing::Bits;
using testing::FirstDifference;
using testing::MixedSignal;
using testing::SameBits;
using testing::Uniform;

using NamedPath = KernelPath;

// Every path of the table but the reference loop they are compared with,
// and the AVX-512 kernel's code built for AVX2, which runs where AVX2 does.
std::vector<KernelPath> VectorPathsOfThisBuild() {
    std::vector<KernelPath> paths;
    for (const KernelPath& p : KernelPaths())
        if (p.path != ConvolvePath::Reference) paths.push_back(p);
#if defined(QUENZEL_TEST_WIDE_CODE_ON_AVX2)
    paths.push_back({ConvolvePath::Avx512, "avx512_code_on_avx2", testing::ConvolveAvx512CodeOnAvx2,
                     cpu::HasAvx2});
#endif
    return paths;
}

// A path's kernel where it runs here, else nullptr.
ConvolveKernel KernelIfRunsHere(const KernelPath& p) {
    return p.runsHere() ? p.kernel : nullptr;
}
const std::vector<KernelPath> VectorPaths = VectorPathsOfThisBuild();

// Block lengths around every boundary the kernels treat apart: one vector
// (4, 8, 16), one group (32, 64, 128; 72 and 144 for the nine-vector skewed
// groups, 96 and 192 for the twelve-vector ones, and a wide group followed
// by a narrower one), the history span, and a few of each kind.
std::vector<std::size_t> BlockLengths(std::size_t span, bool thorough) {
    std::set<std::size_t> lengths = {0,   1,   2,   3,   4,   5,   7,   8,   9,   13,  15,  16,
                                     17,  31,  32,  33,  63,  64,  65,  71,  72,  73,  95,  96,
                                     97,  100, 127, 128, 129, 143, 144, 145, 159, 160, 161, 191,
                                     192, 193, 200, 255, 256, 257, 319, 320, 321, 337};
    for (std::size_t d : {0u, 1u}) {
        lengths.insert(span + d);
        if (span > d) lengths.insert(span - d);
    }
    lengths.insert(2 * span + 5);
    if (thorough) {
        lengths.insert(span / 2 + 3);
        lengths.insert(3 * span);
    }
    return {lengths.begin(), lengths.end()};
}

struct Shape {
    int32_t N;
    std::vector<int32_t> channels;
    bool thorough;  // longer blocks too; the scalar oracle's time grows as N²
};

const Shape Shapes[] = {
    {1, {1, 2, 3, 4, 5, 6, 7, 8}, true},
    {3, {1, 2, 3, 4, 5, 6, 7, 8}, true},
    {5, {1, 2, 3, 4, 5, 6, 7, 8}, true},
    {45, {1, 2, 3, 4, 5, 6, 7, 8}, true},
    {221, {1, 2, 3, 4, 5, 6, 7, 8}, false},
    {2205, {1, 2, 5, 8}, false},
    // Frames wider than a group of vectors.
    {3, {11, 16, 100}, true},
    {45, {11, 16, 100}, false},
    // Around the short kernels' limits: taps kept in registers up to 8, a
    // staged head up to 256 samples (7 taps: 37 channels fit, 43 do not).
    {7, {1, 2, 6, 37, 43}, true},
    {8, {1, 3}, true},
    {9, {1, 2}, true},
};

// The kinds of data each case cycles through. Coefficients stay finite, as
// the designers guarantee; "wild" ones still overflow products into
// infinities and NaN.
enum class Data { Ordinary, Special, WildTaps };

std::vector<std::pair<const char*, ConvolveKernel>> InPlaceKernels(
    const std::vector<std::pair<NamedPath, ConvolveKernel>>& vector) {
    std::vector<std::pair<const char*, ConvolveKernel>> all{{"reference", ConvolveReference}};
    for (const auto& [path, kernel] : vector) all.emplace_back(path.name, kernel);
    return all;
}

TEST(ConvolveKernels, MatchTheScalarLoopBitForBit) {
    std::vector<std::pair<NamedPath, ConvolveKernel>> kernels;
    for (const NamedPath& p : VectorPaths) {
        if (ConvolveKernel kernel = KernelIfRunsHere(p)) kernels.emplace_back(p, kernel);
    }
    ASSERT_FALSE(kernels.empty()) << "no vector kernel in this build";

    uint32_t seed = 1;
    for (const Shape& shape : Shapes) {
        for (int32_t C : shape.channels) {
            const std::size_t span =
                static_cast<std::size_t>(shape.N) * static_cast<std::size_t>(C);
            for (std::size_t S : BlockLengths(span, shape.thorough)) {
                ++seed;
                const Data data = static_cast<Data>(seed % 3);
                // Exactly sized buffers, so that the address sanitizer sees
                // any read past the history or the block.
                const std::vector<float> h =
                    data == Data::WildTaps ? MixedSignal(static_cast<std::size_t>(shape.N), seed)
                                           : Uniform(static_cast<std::size_t>(shape.N), seed);
                const std::vector<float> history =
                    seed % 4 == 0 ? std::vector<float>(span, 0.0f)
                                  : MixedSignal(span, seed + 1, data == Data::Special);
                const std::vector<float> x =
                    data == Data::Ordinary ? Uniform(S, seed + 2) : MixedSignal(S, seed + 2, true);
                std::vector<float> expected(S);
                ConvolveReference(h.data(), shape.N, C, history.data(), x.data(), S,
                                  expected.data());

                for (const auto& [path, kernel] : kernels) {
                    // Sentinels after the outputs catch writes past S.
                    std::vector<float> y(S + 16, testing::FromBits(0x7FBADBADu));
                    kernel(h.data(), shape.N, C, history.data(), x.data(), S, y.data());
                    const std::vector<float> outputs(y.begin(),
                                                     y.begin() + static_cast<std::ptrdiff_t>(S));
                    ASSERT_TRUE(SameBits(expected, outputs))
                        << path.name << " N " << shape.N << " C " << C << " S " << S << " data "
                        << static_cast<int>(data) << ": " << FirstDifference(expected, outputs);
                    for (std::size_t i = S; i < y.size(); ++i) {
                        ASSERT_EQ(Bits(y[i]), 0x7FBADBADu)
                            << path.name << " wrote y[" << i << "] with S " << S;
                    }
                }
                // In place, the block's outputs over its inputs: the plain
                // loop too, since the per-block path hands it the block.
                for (const auto& [name, kernel] : InPlaceKernels(kernels)) {
                    std::vector<float> block = x;
                    kernel(h.data(), shape.N, C, history.data(), block.data(), S, block.data());
                    ASSERT_TRUE(SameBits(expected, block))
                        << name << " in place, N " << shape.N << " C " << C << " S " << S << ": "
                        << FirstDifference(expected, block);
                }
            }
        }
    }
}

// The longest kernel the history allows for mono, on a block that is mostly
// head: every output straddles history and block.
TEST(ConvolveKernels, LongestMonoKernelOnShortBlocks) {
    const int32_t N = HistoryCapacity;
    const std::vector<float> h = Uniform(static_cast<std::size_t>(N), 7);
    const std::vector<float> history = MixedSignal(static_cast<std::size_t>(N), 8);
    for (std::size_t S : {std::size_t{37}, std::size_t{128}, std::size_t{1024}}) {
        const std::vector<float> x = MixedSignal(S, 9);
        std::vector<float> expected(S);
        ConvolveReference(h.data(), N, 1, history.data(), x.data(), S, expected.data());
        for (const NamedPath& p : VectorPaths) {
            const ConvolveKernel kernel = KernelIfRunsHere(p);
            if (kernel == nullptr) continue;
            std::vector<float> y(S);
            kernel(h.data(), N, 1, history.data(), x.data(), S, y.data());
            EXPECT_TRUE(SameBits(expected, y))
                << p.name << " S " << S << ": " << FirstDifference(expected, y);
        }
    }
}

// QUENZEL_EXPECT_WIDEST_PATH names the path a run must pick: set where the
// CPU is known, as under an emulated CPU model.
TEST(ConvolveDispatch, PicksTheWidestKernelTheCpuRuns) {
    ResetConvolvePath();
    EXPECT_EQ(ConvolveKernelFor(ConvolvePath::Avx2) != nullptr, cpu::HasAvx2());
    EXPECT_EQ(ConvolveKernelFor(ConvolvePath::Avx512) != nullptr, cpu::HasAvx512());
    const KernelPath* widest = nullptr;
    for (const KernelPath& p : KernelPaths()) {
        if (p.runsHere()) widest = &p;
    }
    ASSERT_NE(widest, nullptr);
    EXPECT_EQ(SelectedConvolveKernel(), widest->kernel) << "widest: " << widest->name;
    EXPECT_NE(SelectedConvolveKernel(), ConvolveReference);
    EXPECT_EQ(ConvolveKernelFor(ConvolvePath::Reference), ConvolveReference);
    if (const char* expected = std::getenv("QUENZEL_EXPECT_WIDEST_PATH")) {
        EXPECT_STREQ(widest->name, expected);
    }
}

// Every path the CPU runs can be forced; one it lacks is refused and
// changes nothing.
TEST(ConvolveDispatch, ForcedPathHoldsUntilReset) {
    const ConvolveKernel detected = (ResetConvolvePath(), SelectedConvolveKernel());
    for (const KernelPath& p : KernelPaths()) {
        ASSERT_TRUE(ForceConvolvePath(ConvolvePath::Reference));
        EXPECT_EQ(ForceConvolvePath(p.path), p.runsHere()) << p.name;
        EXPECT_EQ(SelectedConvolveKernel(), p.runsHere() ? p.kernel : ConvolveReference) << p.name;
    }
    ResetConvolvePath();
    EXPECT_EQ(SelectedConvolveKernel(), detected);
}

// Streams through the exported entry point, cut at random block sizes, on
// every path: each must give the one-pass scalar result.
class ForcedPathStream : public ::testing::TestWithParam<NamedPath> {
protected:
    void SetUp() override {
        if (!ForceConvolvePath(GetParam().path))
            GTEST_SKIP() << "this CPU lacks " << GetParam().name;
    }
    void TearDown() override {
        ResetConvolvePath();
        testing::ReloadLibrary();
    }
};

struct StreamCase {
    FilterParameters parameters;
    std::size_t frames;
    std::size_t maxBlock;  // samples
};

TEST_P(ForcedPathStream, RandomBlocksMatchOnePass) {
    const StreamCase cases[] = {
        // Default-like 45-tap lowpass, mono, host-sized blocks.
        {testing::Parameters(1, Lowpass, Rectangular, 44100.0f, 3000.0f, 0.0f, 1.0f, 2000.0f),
         20000, 2100},
        // Stereo Hamming bandpass, short blocks: most outputs straddle.
        {testing::Parameters(2, Bandpass, Hamming, 48000.0f, 1000.0f, 5000.0f, 1.0f, 500.0f), 9000,
         300},
        // Six channels, Kaiser: a long kernel.
        {testing::Parameters(6, Highpass, Kaiser, 44100.0f, 2000.0f, 0.0f, 2.0f, 400.0f), 9000,
         4000},
        // Long mono kernel, four and eight channels: the skewed groups.
        {testing::Parameters(1, Lowpass, Hann, 44100.0f, 3000.0f, 0.0f, 1.0f, 100.0f), 20000, 3000},
        {testing::Parameters(4, Lowpass, Rectangular, 44100.0f, 3000.0f, 0.0f, 1.0f, 400.0f), 6000,
         2000},
        {testing::Parameters(8, Highpass, Hann, 44100.0f, 5000.0f, 0.0f, 1.0f, 800.0f), 3000, 1200},
        // Odd channel count, blocks longer than 65536 samples.
        {testing::Parameters(3, Bandstop, Blackman, 44100.0f, 2000.0f, 6000.0f, 1.0f, 1500.0f),
         60000, 70000},
    };
    std::mt19937 rng(11);
    for (const StreamCase& c : cases) {
        fnFiltersSetParameters(&c.parameters);
        ASSERT_EQ(filterState.bypass, 0);
        const std::vector<float> h(filterState.coefficients.begin(),
                                   filterState.coefficients.begin() + filterState.tapCount);
        const int32_t C = c.parameters.Channels;
        const std::vector<float> stream =
            MixedSignal(c.frames * static_cast<std::size_t>(C), static_cast<uint32_t>(rng()), true);
        const std::vector<float> expected = testing::FilterInOnePass(h, C, stream);

        std::vector<float> work = stream;
        for (std::size_t done = 0; done < work.size();) {
            // Whole frames, now and then an empty block.
            const std::size_t frames = std::uniform_int_distribution<std::size_t>(
                0, c.maxBlock / static_cast<std::size_t>(C))(rng);
            const std::size_t samples =
                std::min(frames * static_cast<std::size_t>(C), work.size() - done);
            fnApplyFilterCallback(work.data() + done,
                                  static_cast<uint32_t>(samples * sizeof(float)));
            done += samples;
        }
        EXPECT_TRUE(SameBits(expected, work)) << GetParam().name << " C " << C << " N " << h.size()
                                              << ": " << FirstDifference(expected, work);
    }
}

std::string PathName(const ::testing::TestParamInfo<NamedPath>& p) {
    return p.param.name;
}

INSTANTIATE_TEST_SUITE_P(AllPaths, ForcedPathStream, ::testing::ValuesIn(KernelPaths()), PathName);

}  // namespace
}  // namespace quenzel
