// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Block filtering: the convolution rule, the history carried between blocks,
// and streams cut into blocks of every awkward size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "test_support.h"

namespace quenzel {
namespace {

using testing::Bits;
using testing::Parameters;
using testing::SameBits;

uint32_t Bytes(std::size_t samples) {
    return static_cast<uint32_t>(samples * sizeof(float));
}

// The C = 2, N = 3 example: with h = the unit vector e_k, output j is exactly
// the sample tap k reads, so each column of the table shows its source.
TEST(ConvolveReference, TakesEachTapFromBlockOrHistory) {
    const float H[6] = {-100.0f, -101.0f, -102.0f, -103.0f, -104.0f, -105.0f};
    const float x[8] = {10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f, 17.0f};
    const float expected[5][3] = {
        {x[0], H[4], H[2]}, {x[1], H[5], H[3]}, {x[2], x[0], H[4]},
        {x[3], x[1], H[5]}, {x[4], x[2], x[0]},
    };
    for (int k = 0; k < 3; ++k) {
        float h[3] = {0.0f, 0.0f, 0.0f};
        h[k] = 1.0f;
        float y[8];
        ConvolveReference(h, 3, 2, H, x, 8, y);
        for (int j = 0; j < 5; ++j) EXPECT_EQ(y[j], expected[j][k]) << "j " << j << " k " << k;
    }
}

TEST(ConvolveReference, OneTapNeverGivesNegativeZero) {
    const float h[1] = {0.5f};
    const float x[4] = {-0.0f, 3.0f, -FLT_TRUE_MIN, -1.0f};
    float y[4];
    ConvolveReference(h, 1, 1, nullptr, x, 4, y);
    EXPECT_EQ(Bits(y[0]), 0u) << "+0 + -0 is +0";
    EXPECT_EQ(y[1], 1.5f);
    EXPECT_EQ(Bits(y[2]), 0u) << "-tiny/2 rounds to -0, and the sum makes it +0";
    EXPECT_EQ(y[3], -0.5f);
}

// Guards the build: contracting the sum into an FMA, or accumulating in a
// wider type, gives 2^-24 here instead of 0.
TEST(ConvolveReference, RoundsEveryProductAndSum) {
    const float a = 1.0f + 0x1p-12f;  // a·a = 1 + 2^-11 + 2^-24, rounds to 1 + 2^-11
    const float h[2] = {-(1.0f + 0x1p-11f), a};
    const float history[2] = {0.0f, a};
    const float x[1] = {1.0f};
    float y[1];
    ConvolveReference(h, 2, 1, history, x, 1, y);
    EXPECT_EQ(Bits(y[0]), 0u) << "got " << y[0];

    // The same through the library's own per-block path.
    testing::ReloadLibrary();
    filterState.coefficients = FloatArray::CopyOf(h, 2);
    filterState.tapCount = 2;
    filterState.history[0] = 0.0f;
    filterState.history[1] = a;
    float block[1] = {1.0f};
    fnApplyFilterCallback(block, sizeof block);
    EXPECT_EQ(Bits(block[0]), 0u) << "got " << block[0];
    testing::ReloadLibrary();
}

class FilteringTest : public ::testing::Test {
protected:
    void SetUp() override { testing::ReloadLibrary(); }
    void TearDown() override { testing::ReloadLibrary(); }

    void Install(const FilterParameters& p) {
        fnFiltersSetParameters(&p);
        ASSERT_EQ(filterState.bypass, 0) << filterState.lastError;
    }
};

TEST_F(FilteringTest, ImpulseRevealsTheCoefficients) {
    for (const int32_t C : {1, 3, 8}) {
        Install(Parameters(C, Bandpass, Kaiser, 44100.0f, 2000.0f, 6000.0f, 1.0f, 3000.0f));
        const std::size_t N = static_cast<std::size_t>(filterState.tapCount);
        std::vector<float> block(N * static_cast<std::size_t>(C) + 5 * static_cast<std::size_t>(C),
                                 0.0f);
        block[0] = 1.0f;
        fnApplyFilterCallback(block.data(), Bytes(block.size()));
        for (std::size_t j = 0; j < block.size(); ++j) {
            const std::size_t frame = j / static_cast<std::size_t>(C);
            const bool channel0 = j % static_cast<std::size_t>(C) == 0;
            const float expected = channel0 && frame < N ? filterState.coefficients[frame] : 0.0f;
            ASSERT_EQ(Bits(block[j]), Bits(expected)) << "C " << C << " j " << j;
        }
    }
}

TEST_F(FilteringTest, HistoryHoldsTheInputBeforeTheNextBlock) {
    Install(Parameters(2, Lowpass, Hann, 8000.0f, 1000.0f, 0.0f, 1.0f, 2000.0f));
    const std::size_t span = static_cast<std::size_t>(filterState.tapCount) * 2;  // 13 taps
    const std::vector<float> stream = testing::MixedSignal(span * 4, 11);
    std::vector<float> copy = stream;
    std::size_t at = 0;
    // A long block, then short ones that only shift the history.
    for (const std::size_t S :
         {span + 7, std::size_t{0}, std::size_t{3}, span - 1, std::size_t{1}}) {
        fnApplyFilterCallback(copy.data() + at, Bytes(S));
        at += S;
        const std::vector<float> history(filterState.history, filterState.history + span);
        std::vector<float> expected(span, 0.0f);
        for (std::size_t m = 1; m <= std::min(at, span); ++m) expected[span - m] = stream[at - m];
        ASSERT_TRUE(SameBits(history, expected)) << "after " << at << " samples";
    }
}

TEST_F(FilteringTest, TinyLengthsChangeNoByte) {
    unsigned char block[8];
    for (uint32_t length = 0; length < 4; ++length) {
        std::memset(block, 0xA5, sizeof block);
        const std::vector<float> history(filterState.history, filterState.history + 45);
        fnApplyFilterCallback(reinterpret_cast<float*>(block), length);
        for (unsigned char b : block) ASSERT_EQ(b, 0xA5) << "length " << length;
        ASSERT_EQ(std::memcmp(history.data(), filterState.history, 45 * sizeof(float)), 0);
    }
    fnApplyFilterCallback(nullptr, 400);
}

struct StreamCase {
    const char* name;
    FilterParameters parameters;
    std::size_t length;  // samples in the whole stream
    std::size_t largestBlock;
    bool special = false;  // infinities and NaN in the input too
    // Ordinary samples only: with long kernels the huge ones of the mixed
    // signal swamp nearly every output, and with it an error in the history.
    bool ordinary = false;
};

std::vector<float> StreamFor(const StreamCase& c) {
    const auto seed = static_cast<uint32_t>(c.length);
    return c.ordinary ? testing::Uniform(c.length, seed)
                      : testing::MixedSignal(c.length, seed, c.special);
}

// Any cut of a stream into blocks — shorter than N·C, not whole frames, not
// whole samples, empty, or longer than 65536 samples — gives the
// outputs of one pass over the whole stream, bit for bit.
TEST_F(FilteringTest, StreamsCutAnywhereMatchOnePass) {
    const StreamCase cases[] = {
        {"default lowpass, mono", DefaultParameters(), 20000, 300},
        {"default lowpass, mono, with infinities and NaN", DefaultParameters(), 20000, 300, true},
        {"Kaiser bandpass, 6 channels",
         Parameters(6, Bandpass, Kaiser, 48000.0f, 500.0f, 4000.0f, 1.0f, 1500.0f), 30000, 3000},
        {"Blackman highpass, 5 channels, blocks past 65536 samples",
         Parameters(5, Highpass, Blackman, 44100.0f, 8000.0f, 0.0f, 0.5f, 2000.0f), 400000, 140000},
        {"long Kaiser lowpass, stereo, short blocks",
         Parameters(2, Lowpass, Kaiser, 44100.0f, 1000.0f, 0.0f, 1.0f, 200.0f), 12000, 900},
        {"bandstop, 7 channels",
         Parameters(7, Bandstop, Hamming, 32000.0f, 3000.0f, 3000.0f, 3.0f, 400.0f), 15000, 5000},
        // More than the whole history storage in blocks shorter than the
        // history: the window runs into the storage's end and moves back.
        {"Kaiser lowpass, mono, short blocks past the end of the history storage",
         Parameters(1, Lowpass, Kaiser, 44100.0f, 3000.0f, 0.0f, 1.0f, 2000.0f), 230000, 200, false,
         true},
    };
    std::mt19937 rng(2024);
    for (const StreamCase& c : cases) {
        Install(c.parameters);
        const std::vector<float> stream = StreamFor(c);
        const std::vector<float> expected =
            testing::FilterInOnePass(filterState.coefficients, c.parameters.Channels, stream);

        // One spare float so a block may end in a partial sample.
        std::vector<float> buffer = stream;
        buffer.push_back(-7.0f);
        std::size_t at = 0;
        while (at < stream.size()) {
            std::size_t S = rng() % 4 == 0 ? rng() % 4 : rng() % (c.largestBlock + 1);
            S = std::min(S, stream.size() - at);
            const uint32_t extra = static_cast<uint32_t>(rng() % 4);
            const unsigned char* tail =
                reinterpret_cast<const unsigned char*>(buffer.data() + at + S);
            unsigned char tailBefore[3];
            std::memcpy(tailBefore, tail, 3);
            fnApplyFilterCallback(buffer.data() + at, Bytes(S) + extra);
            ASSERT_EQ(std::memcmp(tail, tailBefore, 3), 0)
                << c.name << ": bytes past the last sample";
            at += S;
        }
        buffer.pop_back();
        ASSERT_TRUE(SameBits(buffer, expected)) << c.name;
    }
}

}  // namespace
}  // namespace quenzel
