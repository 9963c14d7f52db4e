// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "design/exponential_log.h"

#include <cstdint>
#include <limits>

#include "design/bit_cast.h"

namespace quenzel {
namespace {

// ln 2 = Ln2High + Ln2Low, Ln2High of 32 bits so that k·Ln2High is exact
// for every exponent k.
constexpr double Ln2High = 0x1.62e42feep-1;
constexpr double Ln2Low = 0x1.a39ef35793c76p-33;
constexpr double RoundingShift = 0x1.8p52;  // adding it rounds to an integer

// 1/k! for k <= 13 (k! is exact in a double, the quotient correctly
// rounded), and 2/n for the odd n of the atanh series, at compile time.
struct SeriesTerms {
    double inverseFactorial[14];
    double twoOver[26];
};

constexpr SeriesTerms MakeSeriesTerms() {
    SeriesTerms t{};
    double f = 1.0;
    for (int k = 0; k < 14; ++k) {
        if (k > 1) f *= k;
        t.inverseFactorial[k] = 1.0 / f;
    }
    for (int n = 1; n < 26; ++n) t.twoOver[n] = 2.0 / n;
    return t;
}

constexpr SeriesTerms Terms = MakeSeriesTerms();

// 2^k for −1022 <= k <= 1023, exactly.
double Power2(int64_t k) {
    return BitCast<double>(static_cast<uint64_t>(1023 + k) << 52);
}

}  // namespace

double Exponential(double x) {
    if (x != x) return x;
    if (x > 709.8) return std::numeric_limits<double>::infinity();
    if (x < -745.2) return 0.0;
    // x = k·ln 2 + r with |r| <= ln 2 / 2, and e^r as its Taylor series to
    // degree 13 (the first term left out is below 2^-57 of e^r).
    const double k = (x * 0x1.71547652b82fep+0 + RoundingShift) - RoundingShift;
    const double r = (x - k * Ln2High) - k * Ln2Low;
    double p = Terms.inverseFactorial[13];
    for (int n = 12; n >= 0; --n) p = p * r + Terms.inverseFactorial[n];
    // 2^k in two factors, so that the subnormal results of k < −1022 and
    // the results just under overflow come out without an infinite factor.
    const int64_t kk = static_cast<int64_t>(k);
    const int64_t half = kk / 2;
    return (p * Power2(half)) * Power2(kk - half);
}

double NaturalLog(double x) {
    if (x != x || x < 0.0) return std::numeric_limits<double>::quiet_NaN();
    if (x == 0.0) return -std::numeric_limits<double>::infinity();
    if (x == std::numeric_limits<double>::infinity()) return x;
    int64_t e = 0;
    if (x < 0x1p-1022) {  // subnormal: made normal first
        x *= 0x1p54;
        e = -54;
    }
    // x = 2^e·m with m in [√½, √2), and ln m = 2·atanh(s), s = (m − 1)/(m + 1),
    // |s| <= 0.1716: the odd series 2s + 2s³/3 + … to degree 25 (the first
    // term left out is below 2^-60 of the value).
    const uint64_t bits = BitCast<uint64_t>(x);
    e += static_cast<int64_t>(bits >> 52) - 1023;
    double m = BitCast<double>((bits & 0x000fffffffffffffu) | 0x3ff0000000000000u);
    if (m > 0x1.6a09e667f3bcdp+0) {
        m *= 0.5;
        e += 1;
    }
    const double s = (m - 1.0) / (m + 1.0);  // m − 1 is exact
    const double z = s * s;
    double p = Terms.twoOver[25];
    for (int n = 23; n >= 3; n -= 2) p = p * z + Terms.twoOver[n];
    const double lnM = 2.0 * s + (s * z) * p;
    const double k = static_cast<double>(e);
    return k * Ln2High + (k * Ln2Low + lnM);
}

}  // namespace quenzel
