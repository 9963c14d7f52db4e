// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The library's own sine and cosine: edge values and the hardest cases of
// the exhaustive check (docs/testing.md) against results worked out with
// mpmath at 300 bits, on every platform; a fixed sample of four million
// floats across every exponent against long double sinl/cosl where the
// C library's long double is exact enough to decide (glibc on x86-64); the
// double-precision functions of the minimum-phase design within an ulp or two.
#include "design/sine_cosine.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "design/exponential_log.h"

namespace {

using quenzel::Cosine;
using quenzel::Sine;

struct Expected {
    uint32_t x, sine, cosine;  // bit patterns
};

// Worked out at 300 bits and rounded to nearest float: subnormals, the
// floats either side of π/4 (where the reduction starts), the floats nearest
// π/2, π and 2π, 2^24, 2^53 and the largest float.
constexpr Expected EdgeValues[] = {
    {0x00000000, 0x00000000, 0x3f800000}, {0x80000000, 0x80000000, 0x3f800000},
    {0x00000001, 0x00000001, 0x3f800000}, {0x807fffff, 0x807fffff, 0x3f800000},
    {0x3f490fda, 0x3f3504f3, 0x3f3504f4}, {0x3f490fdb, 0x3f3504f3, 0x3f3504f3},
    {0x3fc90fdb, 0x3f800000, 0xb33bbd2e}, {0x40490fdb, 0xb3bbbd2e, 0xbf800000},
    {0x40c90fdb, 0x343bbd2e, 0x3f800000}, {0x4b800000, 0xbf47917c, 0x3f2056b4},
    {0x5a000000, 0xbf595336, 0xbf074c8c}, {0x7f7fffff, 0xbf0599b3, 0x3f5a5f96},
};

TEST(LibrarySineCosine, EdgeValuesAreCorrectlyRounded) {
    for (const Expected& e : EdgeValues) {
        const float x = std::bit_cast<float>(e.x);
        EXPECT_EQ(std::bit_cast<uint32_t>(Sine(x)), e.sine) << std::hexfloat << x;
        EXPECT_EQ(std::bit_cast<uint32_t>(Cosine(x)), e.cosine) << std::hexfloat << x;
    }
    for (const float x :
         {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
          std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_TRUE(std::isnan(Sine(x))) << x;
        EXPECT_TRUE(std::isnan(Cosine(x))) << x;
    }
}

struct HardCase {
    bool cosine;
    uint32_t x, result;
};

// The closest calls of the exhaustive check: the exact value within a tiny
// fraction of a float step of the midpoint between two floats, where the
// fast double path must hand over to the double-double one.
constexpr HardCase HardestCases[] = {
#include "sine_cosine_hardest.inc"
};

TEST(LibrarySineCosine, HardestCasesOfTheExhaustiveCheck) {
    for (const HardCase& c : HardestCases) {
        const float x = std::bit_cast<float>(c.x);
        const float y = c.cosine ? Cosine(x) : Sine(x);
        EXPECT_EQ(std::bit_cast<uint32_t>(y), c.result)
            << (c.cosine ? "cos(" : "sin(") << std::hexfloat << x << ")";
    }
}

// Every 1021st bit pattern: 4.2 million floats of every sign and exponent.
template <class Each>
void ForTheSample(Each each) {
    for (uint64_t b = 0; b <= 0xffffffffu; b += 1021)
        each(std::bit_cast<float>(static_cast<uint32_t>(b)));
}

TEST(LibrarySineCosine, OddAndEvenExactly) {
    ForTheSample([](float x) {
        if (!std::isfinite(x)) return;
        ASSERT_EQ(std::bit_cast<uint32_t>(Sine(-x)), std::bit_cast<uint32_t>(-Sine(x)))
            << std::hexfloat << x;
        ASSERT_EQ(std::bit_cast<uint32_t>(Cosine(-x)), std::bit_cast<uint32_t>(Cosine(x)))
            << std::hexfloat << x;
    });
}

#if defined(__GLIBC__) && LDBL_MANT_DIG == 64
// glibc's sinl and cosl reduce exactly and are within an ulp of 2^-64: their
// rounding to float is the correct one unless they lie within 2^-60 of
// themselves of a midpoint, which no float of the sample does.
TEST(LibrarySineCosine, SampleMatchesLongDoubleRounded) {
    int64_t checked = 0;
    ForTheSample([&](float x) {
        if (!std::isfinite(x)) return;
        for (const bool cosine : {false, true}) {
            const long double ref = cosine ? cosl(x) : sinl(x);
            const float want = static_cast<float>(ref);
            const long double margin = std::fabs(ref) * 0x1p-60L;
            ASSERT_EQ(static_cast<float>(ref - margin), static_cast<float>(ref + margin))
                << "undecided: " << std::hexfloat << x;
            const float got = cosine ? Cosine(x) : Sine(x);
            ASSERT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(want))
                << (cosine ? "cos(" : "sin(") << std::hexfloat << x << ")";
            ++checked;
        }
    });
    EXPECT_GT(checked, 8000000);
}
#endif

// Within `ulps` units in the last place of a double.
::testing::AssertionResult Near(double got, long double want, double ulps) {
    const double w = static_cast<double>(want);
    const double unit = std::fmax(std::fabs(w) * DBL_EPSILON, DBL_TRUE_MIN);
    if (std::fabs(static_cast<long double>(got) - want) <= ulps * unit)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hexfloat << got << " against " << w;
}

TEST(LibraryDoubleMaths, ExponentialAndLogWithinTwoUlps) {
    for (int i = -7450; i <= 7090; ++i) {
        const double x = i * 0.1 + 0.0123;
        EXPECT_TRUE(Near(quenzel::Exponential(x), expl(x), 2.0)) << "exp " << x;
    }
    for (int e = -1074; e <= 1023; e += 7)
        for (const double m : {1.0, 1.1, 1.4142135, 1.5, 1.9999999}) {
            const double x = std::ldexp(m, e);
            const long double want = logl(x);
            // Near 1 the value is small: an ulp of 1 in the argument is many of ln x.
            EXPECT_TRUE(Near(quenzel::NaturalLog(x), want, 2.0) ||
                        std::fabs(quenzel::NaturalLog(x) - static_cast<double>(want)) <= 0x1p-52)
                << "log " << x;
        }
    EXPECT_EQ(quenzel::Exponential(0.0), 1.0);
    EXPECT_EQ(quenzel::NaturalLog(1.0), 0.0);
    EXPECT_EQ(quenzel::Exponential(710.0), std::numeric_limits<double>::infinity());
    EXPECT_EQ(quenzel::Exponential(-746.0), 0.0);
    EXPECT_GT(quenzel::Exponential(-745.0), 0.0);
    EXPECT_EQ(quenzel::NaturalLog(0.0), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(quenzel::NaturalLog(-1.0)));
    EXPECT_TRUE(std::isnan(quenzel::Exponential(std::numeric_limits<double>::quiet_NaN())));
}

TEST(LibraryDoubleMaths, SineCosineWithinAnUlpOfOne) {
    // Absolute error against 1: the error the minimum-phase design sees in
    // e^(iφ). Other C libraries' sinl reduce by the x87's 66-bit π, good
    // to 2^-52 only for small arguments.
#if defined(__GLIBC__)
    constexpr int Steps = 200000;
#else
    constexpr int Steps = 100;
#endif
    for (int i = -Steps; i <= Steps; ++i) {
        const double x = i * 8.1234567;
        const quenzel::SineCosine sc = quenzel::SineCosineOf(x);
        EXPECT_LE(std::fabs(static_cast<long double>(sc.sine) - sinl(x)), 0x1p-52L) << x;
        EXPECT_LE(std::fabs(static_cast<long double>(sc.cosine) - cosl(x)), 0x1p-52L) << x;
    }
    EXPECT_TRUE(std::isnan(quenzel::SineCosineOf(std::numeric_limits<double>::infinity()).sine));
}

TEST(LibraryDoubleMaths, TurnsAreExactAtQuartersAndNearEverywhere) {
    constexpr long double Pi = 3.141592653589793238462643383279502884L;
    for (const uint64_t n : {1ull, 2ull, 3ull, 8ull, 1000ull, 1ull << 23}) {
        for (uint64_t k = 0; k < n; k += 1 + n / 4096) {
            const quenzel::SineCosine sc = quenzel::SineCosineOfTurn(k, n);
            const long double a =
                2.0L * Pi * static_cast<long double>(k) / static_cast<long double>(n);
            EXPECT_LE(std::fabs(static_cast<long double>(sc.sine) - sinl(a)), 0x1p-52L)
                << k << "/" << n;
            EXPECT_LE(std::fabs(static_cast<long double>(sc.cosine) - cosl(a)), 0x1p-52L)
                << k << "/" << n;
        }
        if (n % 4 == 0) {
            EXPECT_EQ(quenzel::SineCosineOfTurn(n / 4, n).sine, 1.0);
            EXPECT_EQ(quenzel::SineCosineOfTurn(n / 4, n).cosine, 0.0);
            EXPECT_EQ(quenzel::SineCosineOfTurn(n / 2, n).cosine, -1.0);
        }
    }
}

}  // namespace
