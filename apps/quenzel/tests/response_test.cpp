// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The response measurement behind `quenzel design`, on kernels whose
// response is known in closed form.
#include "design/response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace quenzel::cli {
namespace {

constexpr double Fs = 48000.0;

// h = {1/4, 1/2, 1/4}: |H(f)| = cos²(π f / Fs), phase -2π f / Fs (one frame).
const std::vector<float> RaisedCosine = {0.25f, 0.5f, 0.25f};

double RaisedCosineMagnitude(double hz) {
    const double c = std::cos(std::numbers::pi * hz / Fs);
    return c * c;
}

TEST(Response, MatchesClosedFormInMagnitudeAndPhase) {
    for (const double hz : {0.0, 1000.0, 6000.0, 12000.0, 20000.0}) {
        const auto point = SampleResponse(RaisedCosine, Fs, {hz}).front();
        EXPECT_NEAR(point.magnitude, RaisedCosineMagnitude(hz), 1e-12) << hz;
        EXPECT_NEAR(point.phaseDegrees, -360.0 * hz / Fs, 1e-9) << hz;
    }
    // The 12 kHz point is cos²(π/4) = 1/2, 6.02 dB down.
    EXPECT_NEAR(SampleResponse(RaisedCosine, Fs, {12000.0}).front().decibels, -6.0206, 1e-4);
    EXPECT_TRUE(std::isinf(Decibels(0.0)));
}

TEST(Response, LevelCrossingsAreFoundWhereTheClosedFormPassesTheLevel) {
    for (const double db : {-3.0, -6.0, -20.0}) {
        const double level = std::pow(10.0, db / 20.0);
        const auto crossings = LevelCrossings(RaisedCosine, Fs, level);
        ASSERT_EQ(crossings.size(), 1u) << db;
        const double expected = Fs / std::numbers::pi * std::acos(std::sqrt(level));
        EXPECT_NEAR(crossings[0], expected, 1e-6) << db;
    }
    // h = {-1/4, 1/2, -1/4}: |H| = sin²(π f / Fs), 1 at Nyquist. A level of
    // 1/2 is passed once (at Fs/4), a level above the maximum never.
    const std::vector<float> highpass = {-0.25f, 0.5f, -0.25f};
    const auto once = LevelCrossings(highpass, Fs, 0.5);
    ASSERT_EQ(once.size(), 1u);
    EXPECT_NEAR(once[0], Fs / 4.0, 1e-6);
    EXPECT_TRUE(LevelCrossings(highpass, Fs, 3.0).empty());
}

TEST(Response, CrossingsOfABandpassKernelComeInPairs) {
    // A windowed-sinc bandpass from 4 to 8 kHz (Hann, 201 taps), built here.
    const int n = 201;
    std::vector<float> h(n);
    const double w1 = 2 * std::numbers::pi * 4000 / Fs;
    const double w2 = 2 * std::numbers::pi * 8000 / Fs;
    for (int i = 0; i < n; ++i) {
        const double k = i - (n - 1) / 2;
        const double ideal = k == 0
                                 ? (w2 - w1) / std::numbers::pi
                                 : (std::sin(k * w2) - std::sin(k * w1)) / (std::numbers::pi * k);
        const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1));
        h[static_cast<std::size_t>(i)] = static_cast<float>(ideal * window);
    }
    const auto crossings = LevelCrossings(h, Fs, 0.5);
    ASSERT_EQ(crossings.size(), 2u);
    EXPECT_NEAR(crossings[0], 4000.0, 20.0);
    EXPECT_NEAR(crossings[1], 8000.0, 20.0);
}

TEST(Response, LargestInABandFindsPeaksBetweenGridPointsAndAtEdges) {
    // |H| = cos²(π f / Fs) falls monotonically: its largest value in a band is
    // at the band's low edge, whatever the grid.
    const auto peak = LargestIn(RaisedCosine, Fs, {{7777.7, 20000.0}});
    ASSERT_TRUE(peak.has_value());
    EXPECT_NEAR(peak->hz, 7777.7, 1e-9);
    EXPECT_NEAR(peak->magnitude, RaisedCosineMagnitude(7777.7), 1e-12);

    // h = {1, 0, ..., 0, 1} of 101 taps: |H| = |2 cos(50 ω)|, with peaks of
    // exactly 2 at f = k Fs / 100; inside (1300, 1700) Hz the one at 1440 Hz,
    // which falls between the points of the search grid.
    std::vector<float> comb(101, 0.0f);
    comb.front() = comb.back() = 1.0f;
    const auto top = LargestIn(comb, Fs, {{1300.0, 1700.0}});
    ASSERT_TRUE(top.has_value());
    EXPECT_NEAR(top->magnitude, 2.0, 1e-9);
    EXPECT_NEAR(top->hz, 1440.0, 1e-3);
    EXPECT_FALSE(LargestIn(comb, Fs, {}).has_value());
}

TEST(Response, StopbandsLieHalfATransitionBeyondTheCorners) {
    FilterParameters p{1, Lowpass, Hann, 44100.0f, 3000.0f, 6000.0f, 1.0f, 1000.0f};
    struct Case {
        int32_t type;
        std::vector<Band> expected;
    };
    const Case cases[] = {
        {Lowpass, {{3500.0, 22050.0}}},
        {Highpass, {{0.0, 2500.0}}},
        {Bandpass, {{0.0, 2500.0}, {6500.0, 22050.0}}},
        {Bandstop, {{3500.0, 5500.0}}},
    };
    for (const Case& c : cases) {
        p.FilterType = c.type;
        const auto bands = Stopbands(p);
        ASSERT_EQ(bands.size(), c.expected.size()) << c.type;
        for (std::size_t i = 0; i < bands.size(); ++i) {
            EXPECT_DOUBLE_EQ(bands[i].low, c.expected[i].low) << c.type;
            EXPECT_DOUBLE_EQ(bands[i].high, c.expected[i].high) << c.type;
        }
    }
    // A bandstop narrower than its transition has no stopband.
    p.FilterType = Bandstop;
    p.Fc2 = 3500.0f;
    EXPECT_TRUE(Stopbands(p).empty());
}

TEST(Response, GridsSpanTheAxisAndEndAtNyquist) {
    const auto linear = FrequencyGrid(Fs, 5, FrequencyAxis::Linear);
    EXPECT_EQ(linear, (std::vector<double>{0.0, 6000.0, 12000.0, 18000.0, 24000.0}));
    const auto log = FrequencyGrid(Fs, 301, FrequencyAxis::Log);
    ASSERT_EQ(log.size(), 301u);
    EXPECT_DOUBLE_EQ(log.front(), 10.0);
    EXPECT_DOUBLE_EQ(log.back(), 24000.0);
    // Equal ratios between neighbours.
    EXPECT_NEAR(log[1] / log[0], log[300] / log[299], 1e-9);
}

}  // namespace
}  // namespace quenzel::cli
