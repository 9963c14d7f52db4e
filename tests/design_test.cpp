// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Windows, the tap-count estimate and the four designers.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "design/judge.h"
#include "design/kernel.h"
#include "design/window.h"
#include "host/host_filter.h"
#include "quenzel_engine.h"
#include "test_support.h"

namespace quenzel {
namespace {

// Checks filter design from the bottom up: first the tap count, then the Bessel function and the
// windows, then whole kernels. Much of what is expected comes from tables or from plain
// double-precision sums written here, so the single-precision code is held against something other
// than itself. Design calls the designer that a parameter set names, and Magnitude measures the
// kernel it returns at one frequency. The last test turns this round: Design's taps become the
// reference for the other ways of getting a kernel, one of which goes through the shared
// filterState.
double Widen(float v) {
    return static_cast<double>(v);
}

// The test indexes expected by the window's number, so the five values must stay in the enum's
// order. A window added without a value here would be compared with 0, since the array's remaining
// elements are zero-filled.
struct TapCountCase {
    float Fs, dF;
    int32_t expected[WindowCount];  // Hamming, Hann, Blackman, Rectangular, Kaiser
};

// The last row tells rounding down from rounding to nearest: Hann's 6835.9995 must give 6835,
// where rounding to nearest would give 6836 and then an odd 6837. Each expected count is odd, so
// that a kernel has a centre tap.
TEST(ComputeTapCount, FollowsTheSinglePrecisionSteps) {
    const TapCountCase cases[] = {
        {44100.0f, 2000.0f, {73, 69, 121, 45, 221}},          // Kaiser lands exactly on 220.5
        {44100.0f, 22050.0f, {7, 7, 11, 5, 21}},              // dF = Fs/2: r is exactly 0.5
        {75.0f, 20.0f, {13, 13, 21, 7, 37}},                  // 20/75 rounds up: 7.4999995 → 7
        {44100.0f, 20.0f, {7277, 6835, 12129, 4411, 22051}},  // Hann: 6835.9995
    };
    for (const TapCountCase& c : cases)
        for (int32_t window = 0; window < WindowCount; ++window)
            EXPECT_EQ(ComputeTapCount(c.Fs, c.dF, window), c.expected[window])
                << "Fs " << c.Fs << " dF " << c.dF << " window " << window;
}

// The rectangular estimate of 44.6 drops to 44, which is even, and so becomes the 45 of the first
// row above. Kaiser's estimate is already the odd whole number 221 and stays as it is.
TEST(ComputeTapCount, RectangularDefaultRoundsDownThenBecomesOdd) {
    EXPECT_FLOAT_EQ(TapCountEstimate(44100.0f, 2000.0f, Rectangular), 44.6f);
    EXPECT_EQ(TapCountEstimate(44100.0f, 2000.0f, Kaiser), 221.0f);
}

// Sums the power series, getting each term from the last by multiplying with ((x/2)/k) squared, so
// no factorial is ever formed. For x = 2 the terms are 1, 1, 0.25 and 0.0278, which already add up
// to 2.278. Terms shrink once k passes x/2, so 199 of them are ample for the largest argument used
// here, 80.
double BesselI0InDouble(double x) {
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 200; ++k) {
        const double t = (x / 2.0) / k;
        term *= t * t;
        sum += term;
    }
    return sum;
}

TEST(BesselI0, MatchesTheSeries) {
    EXPECT_EQ(BesselI0(0.0f), 1.0f);
    // The ratio makes this a relative error; at x = 80 the value is above 1e33, where a fixed
    // absolute tolerance would mean nothing.
    for (const float x : {0.5f, 1.0f, 3.0f, 6.76f, 20.0f, 80.0f})
        EXPECT_NEAR(Widen(BesselI0(x)) / BesselI0InDouble(Widen(x)), 1.0, 2e-6) << x;
    EXPECT_NEAR(BesselI0(6.76f), 135.0f, 1.0f);
    EXPECT_TRUE(std::isnan(BesselI0(NAN)));
}

struct FiveTapCase {
    int32_t window;
    float expected[5];
};

TEST(MakeWindow, FiveTapValues) {
    const float i0 = BesselI0(KaiserBeta);
    // With five taps the centre is tap 2, and taps 1 and 3 lie halfway to the ends, so the Kaiser
    // argument is beta times sqrt(1 - 0.5 * 0.5). At the ends the root is 0 and I0(0) is 1, which
    // leaves 1 / i0.
    const float inner = BesselI0(KaiserBeta * std::sqrt(0.75f)) / i0;
    // On paper this is zero, but in single precision it comes out slightly negative, and the test
    // below requires that sign. Keep the float literals and their order, as the first tap is
    // compared for equality.
    const float blackmanEnd = 0.42f - 0.5f + 0.08f;
    const FiveTapCase cases[] = {
        {Hamming, {0.54f - 0.46f, 0.54f, 1.0f, 0.54f, 0.54f - 0.46f}},
        {Hann, {0.0f, 0.5f, 1.0f, 0.5f, 0.0f}},
        {Blackman, {blackmanEnd, 0.34f, 1.0f, 0.34f, blackmanEnd}},
        {Rectangular, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
        {Kaiser, {1.0f / i0, inner, 1.0f, inner, 1.0f / i0}},
    };
    ASSERT_EQ(std::size(cases), std::size_t{WindowCount}) << "a case for every window";
    for (const FiveTapCase& c : cases) {
        const std::vector<float> w = testing::WindowOf(c.window, 5, KaiserBeta);
        ASSERT_EQ(w.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(w[i], c.expected[i], 1e-6f) << "window " << c.window << " tap " << i;
        // cos(0) is exactly 1, so the first tap is exact.
        EXPECT_EQ(w[0], c.expected[0]) << "window " << c.window;
    }
    EXPECT_LT(testing::WindowOf(Blackman, 5, KaiserBeta)[0], 0.0f);
}

TEST(MakeWindow, SymmetricAboutTheCentre) {
    for (int32_t window = 0; window < WindowCount; ++window) {
        for (const int32_t N : {5, 45, 221, 1001, 22051}) {
            const std::vector<float> w = testing::WindowOf(window, N, KaiserBeta);
            const int32_t M = (N - 1) / 2;
            EXPECT_NEAR(w[static_cast<std::size_t>(M)], 1.0f, 1e-6f);
            for (int32_t i = 0; i < M; ++i) {
                const float left = w[static_cast<std::size_t>(i)];
                const float right = w[static_cast<std::size_t>(N - 1 - i)];
                // Kaiser and Rectangular must mirror bit for bit. The other three are built on
                // cosines, taken at different angles on either side of the centre, so their
                // rounding may differ.
                if (window == Kaiser || window == Rectangular)
                    ASSERT_EQ(left, right) << "window " << window << " N " << N << " i " << i;
                else
                    ASSERT_NEAR(left, right, 2e-6f)
                        << "window " << window << " N " << N << " i " << i;
            }
        }
    }
}

// The usual window formulas divide by N - 1, which is zero for a single tap, so that length has a
// fixed answer of 1. Type numbers above and below the valid range both fall back to Hamming.
TEST(MakeWindow, DegenerateLengthsAndUnknownTypes) {
    for (int32_t window = 0; window < WindowCount; ++window) {
        EXPECT_TRUE(testing::WindowOf(window, 0, KaiserBeta).empty());
        EXPECT_EQ(testing::WindowOf(window, 1, KaiserBeta), std::vector<float>{1.0f});
    }
    EXPECT_EQ(testing::WindowOf(7, 45, KaiserBeta), testing::WindowOf(Hamming, 45, KaiserBeta));
    EXPECT_EQ(testing::WindowOf(-3, 9, KaiserBeta), testing::WindowOf(Hamming, 9, KaiserBeta));
}

// The designers, called as reconfiguration calls them.
std::vector<float> Design(const FilterParameters& p) {
    switch (p.FilterType) {
    case Lowpass:
        return testing::Copy(DesignLowpass(p.Gain, p.Fs, p.Fc1, p.dF, p.WindowType, KaiserBeta));
    case Highpass:
        return testing::Copy(DesignHighpass(p.Gain, p.Fs, p.Fc1, p.dF, p.WindowType, KaiserBeta));
    case Bandpass:
        return testing::Copy(
            DesignBandpass(p.Gain, p.Fs, p.Fc1, p.Fc2, p.dF, p.WindowType, KaiserBeta));
    // Bandstop is the default so that every value returns a kernel; a type number outside the four
    // would be designed as a bandstop too.
    default:
        return testing::Copy(
            DesignBandstop(p.Gain, p.Fs, p.Fc1, p.Fc2, p.dF, p.WindowType, KaiserBeta));
    }
}

// |H(f)| of the kernel, evaluated in double precision.
double Magnitude(const std::vector<float>& h, double f, double Fs) {
    std::complex<double> sum = 0.0;
    // At f = 0 every factor is 1 and the result is the plain sum of the taps; at Fs/2 the factors
    // alternate between 1 and -1. Taking the absolute value drops the phase that comes from the
    // kernel's delay.
    for (std::size_t k = 0; k < h.size(); ++k)
        sum += Widen(h[k]) * std::polar(1.0, -2.0 * M_PI * f * double(k) / Fs);
    return std::abs(sum);
}

// The frequency at which each type's response must equal Gain: the middle of the band for a
// bandpass (6000 Hz for corners 3000 and 9000), half the sample rate for a highpass, and 0 Hz for
// the two types that pass it.
double ReferenceFrequency(const FilterParameters& p) {
    switch (p.FilterType) {
    case Highpass: return Widen(p.Fs) / 2.0;
    case Bandpass: return (Widen(p.Fc1) + Widen(p.Fc2)) / 2.0;
    default: return 0.0;
    }
}

// The corners leave room for a 2000 Hz transition on both sides: 1000 and 11000 Hz lie outside the
// band, 5000 and 7000 Hz inside it, and none of them crosses 0 or Fs/2. Change one value and the
// probe frequencies below move with it.
class EveryTypeAndWindow : public ::testing::TestWithParam<std::tuple<int32_t, int32_t>> {
protected:
    FilterParameters Set(float gain = 1.0f) const {
        const auto [type, window] = GetParam();
        return testing::Parameters(1, type, window, 44100.0f, 3000.0f, 9000.0f, gain, 2000.0f);
    }
};

TEST_P(EveryTypeAndWindow, OddLengthSymmetricAndScaledToGain) {
    const FilterParameters p = Set(0.7f);
    const std::vector<float> h = Design(p);
    ASSERT_EQ(h.size(), static_cast<std::size_t>(ComputeTapCount(p.Fs, p.dF, p.WindowType)));
    ASSERT_EQ(h.size() % 2, 1u);
    const std::size_t M = h.size() / 2;
    for (std::size_t k = 1; k <= M; ++k) ASSERT_NEAR(h[M - k], h[M + k], 1e-6f) << "k " << k;
    EXPECT_NEAR(Magnitude(h, ReferenceFrequency(p), Widen(p.Fs)), 0.7, 1e-5);
}

// Doubling a float is exact, so equality can be demanded here; a gain such as 0.7 would bring
// rounding into the comparison.
TEST_P(EveryTypeAndWindow, GainScalesEveryTapExactly) {
    const std::vector<float> one = Design(Set(1.0f));
    const std::vector<float> two = Design(Set(2.0f));
    ASSERT_EQ(one.size(), two.size());
    for (std::size_t i = 0; i < one.size(); ++i) ASSERT_EQ(two[i], 2.0f * one[i]) << i;
}

// Pass- and stopband levels a windowed sinc of this length must reach, well
// inside each window's known attenuation.
TEST_P(EveryTypeAndWindow, PassesAndStopsTheRightBands) {
    const FilterParameters p = Set();
    const std::vector<float> h = Design(p);
    constexpr double stopLimit[] = {0.01, 0.02, 0.002, 0.12, 0.002};  // per WindowType
    static_assert(std::size(stopLimit) == WindowCount, "a stopband limit for every window");
    // Each probe lies one full dF from a corner, because the response within the transition itself
    // is not settled.
    const double Fs = Widen(p.Fs), lo = Widen(p.Fc1), hi = Widen(p.Fc2), margin = Widen(p.dF);
    std::vector<double> passes, stops;
    switch (p.FilterType) {
    case Lowpass:
        passes = {0.0, lo - margin};
        stops = {lo + margin, Fs / 2};
        break;
    case Highpass:
        passes = {lo + margin, Fs / 2};
        stops = {0.0, lo - margin};
        break;
    case Bandpass:
        passes = {(lo + hi) / 2, lo + margin, hi - margin};
        stops = {0.0, lo - margin, hi + margin, Fs / 2};
        break;
    default:
        passes = {0.0, lo - margin, hi + margin, Fs / 2};
        stops = {(lo + hi) / 2, lo + margin, hi - margin};
        break;
    }
    // The tolerance is wide because it has to fit the rectangular window, whose ripple beside a
    // band edge is far larger than that of the tapered ones.
    for (const double f : passes) EXPECT_NEAR(Magnitude(h, f, Fs), 1.0, 0.13) << "pass " << f;
    for (const double f : stops)
        EXPECT_LT(Magnitude(h, f, Fs), stopLimit[p.WindowType]) << "stop " << f;
}

// Range leaves out its upper end, so the counts yield exactly the valid indices. The order type,
// window must match the binding in Set; both are integers, so a swap would still compile.
INSTANTIATE_TEST_SUITE_P(Designers, EveryTypeAndWindow,
                         ::testing::Combine(::testing::Range(0, QUENZEL_TYPE_COUNT),
                                            ::testing::Range(0, WindowCount)));

TEST(DesignLowpass, LoadTimeDefault) {
    const std::vector<float> h =
        testing::Copy(DesignLowpass(1.0f, 44100.0f, 3000.0f, 2000.0f, Rectangular, KaiserBeta));
    ASSERT_EQ(h.size(), 45u);
    // The sum of the taps is the response at 0 Hz, which a lowpass scales to its Gain of 1.
    float sum = 0.0f;
    for (const float v : h) sum += v;
    EXPECT_NEAR(sum, 1.0f, 1e-6f);
    for (std::size_t i = 0; i < h.size(); ++i)
        if (i != 22) {
            EXPECT_LT(h[i], h[22]) << i;
        }
}

// A stopband of no width removes nothing, so what remains is a delay with gain: the centre tap is
// exactly 1.5 and the others are exactly 0.
TEST(DesignBandstop, EqualCornersIsAPureGain) {
    for (int32_t window = 0; window < WindowCount; ++window) {
        const std::vector<float> h = testing::Copy(
            DesignBandstop(1.5f, 44100.0f, 5000.0f, 5000.0f, 2000.0f, window, KaiserBeta));
        const std::size_t M = h.size() / 2;
        for (std::size_t i = 0; i < h.size(); ++i)
            if (i != M) {
                ASSERT_EQ(h[i], 0.0f) << "window " << window << " tap " << i;
            }
        EXPECT_EQ(h[M], 1.5f);
    }
}

// A passband of no width has no response at its centre to scale up to Gain, so the division leaves
// no finite tap. The designer reports this only through its output.
TEST(DesignBandpass, EqualCornersCannotBeNormalised) {
    const std::vector<float> h =
        testing::Copy(DesignBandpass(1.0f, 44100.0f, 5000.0f, 5000.0f, 2000.0f, Hann, KaiserBeta));
    for (const float v : h) EXPECT_FALSE(std::isfinite(v));
}

// Every way a filter gets its kernel ends in the same taps as the designer
// its type names: the host library's filter, an engine filter, the judge
// into the caller's storage (plugins), and an explicit design of the same
// tap count (file work). A table entry pointing at the wrong designer, or a path that
// fills its window differently, changes bits here.
TEST(Designers, SameTapsAsEveryPathTheFiltersTake) {
    // The last pair is half a hertz apart, a very narrow band, while the second covers nearly the
    // whole range.
    const float corners[][2] = {{3000.0f, 6000.0f}, {250.0f, 19000.0f}, {11025.0f, 11025.5f}};
    for (int32_t type = 0; type < QUENZEL_TYPE_COUNT; ++type)
        for (int32_t window = 0; window < WindowCount; ++window)
            for (const auto& fc : corners)
                for (const float dF : {2000.0f, 317.0f}) {
                    const FilterParameters p =
                        testing::Parameters(2, type, window, 44100.0f, fc[0], fc[1], 0.8f, dF);
                    SCOPED_TRACE(::testing::Message() << "type " << type << " window " << window
                                                      << " Fc1 " << fc[0] << " dF " << dF);
                    const std::vector<float> designed = Design(p);
                    ASSERT_EQ(designed.size(),
                              static_cast<std::size_t>(ComputeTapCount(p.Fs, dF, window)));

                    // filterState outlives each pass of the loop, so every combination also
                    // reconfigures a filter that still holds the previous one. A bypass of 0 shows
                    // that the new parameters were taken.
                    SetParameters(filterState, p);
                    ASSERT_EQ(filterState.bypass, 0) << filterState.lastError;
                    EXPECT_TRUE(
                        testing::SameBits(testing::Copy(filterState.coefficients), designed));

                    QuenzelFilter* const engine = quenzel_filter_new(&p, nullptr);
                    ASSERT_NE(engine, nullptr);
                    // The pointer belongs to the engine filter, so the taps are copied out before
                    // the filter is freed.
                    const std::vector<float> engineTaps(
                        quenzel_filter_taps(engine),
                        quenzel_filter_taps(engine) + quenzel_filter_tap_count(engine));
                    quenzel_filter_free(engine);
                    EXPECT_TRUE(testing::SameBits(engineTaps, designed));

                    // The caller owns both buffers and passes their size as the capacity; here it
                    // is exactly the tap count, with nothing to spare.
                    std::vector<float> taps(designed.size()), work(designed.size());
                    int32_t N = 0;
                    ASSERT_EQ(JudgeParametersInto(p, {taps.data(), work.data(), taps.size()}, &N),
                              QUENZEL_OK);
                    EXPECT_EQ(static_cast<std::size_t>(N), designed.size());
                    EXPECT_TRUE(testing::SameBits(taps, designed));

                    // The count is handed over rather than derived from dF, so only a count equal
                    // to the derived one can give the same taps.
                    const int32_t count = static_cast<int32_t>(designed.size());
                    const Verdict explicitDesign = JudgeExplicitDesign(p, count, KaiserBeta);
                    ASSERT_TRUE(explicitDesign.accepted()) << explicitDesign.message;
                    EXPECT_TRUE(testing::SameBits(testing::Copy(explicitDesign.kernel), designed));
                }
}

}  // namespace
}  // namespace quenzel
