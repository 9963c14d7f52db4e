// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "design/sine_cosine.h"

#include "design/angle_reduction.h"
#include "design/bit_cast.h"
#include "design/sine_cosine_series.h"

namespace quenzel {
namespace {

// sin or cos of quadrant·π/2 + r from the series of r.
template <class Value>
Value FromQuadrant(int32_t quadrant, bool cosine, Value sineOfR, Value cosineOfR) {
    switch ((quadrant + (cosine ? 1 : 0)) & 3) {
    case 0: return sineOfR;
    case 1: return cosineOfR;
    case 2: return -sineOfR;
    default: return -cosineOfR;
    }
}

// The same for one function: only the series it needs is summed.
struct SeriesChoice {
    bool cosineSeries;  // cos r rather than sin r
    bool negated;
};

SeriesChoice ChooseSeries(int32_t quadrant, bool cosine) {
    const int32_t turn = (quadrant + (cosine ? 1 : 0)) & 3;
    return {(turn & 1) != 0, (turn & 2) != 0};
}

// hi + lo rounded once to a float: (float)hi is that rounding unless hi
// lies exactly halfway between two floats, where lo decides.
float RoundedToFloat(DoubleDouble v) {
    const float nearest = static_cast<float>(v.hi);
    const double gap = v.hi - static_cast<double>(nearest);
    if (gap == 0.0 || v.lo == 0.0) return nearest;
    // The float on hi's other side, one step from `nearest` toward hi.
    const uint32_t bits = BitCast<uint32_t>(nearest);
    const bool awayFromZero = (gap > 0.0) == (nearest > 0.0f);
    const float other = BitCast<float>(awayFromZero ? bits + 1 : bits - 1);
    const double halfway = 0.5 * (static_cast<double>(nearest) + static_cast<double>(other));
    if (v.hi != halfway) return nearest;
    return (v.lo > 0.0) == (gap > 0.0) ? other : nearest;
}

float CorrectlyRounded(float x, bool cosine) {
    if (!(x - x == 0.0f)) return x - x;       // NaN for infinities and NaN
    if (x == 0.0f) return cosine ? 1.0f : x;  // keeps −0's sign, which + r.lo would drop
    const ReducedAngle a = ReduceFloatAngle(x);
    const double r = a.r.hi, lo = a.r.lo;
    // The fast value: the double series at r.hi, r.lo taken in to first
    // order. Its error is below 2^-50 of the value (the reduction's 2^-100,
    // the first-order terms' 2^-54, the series' rounding): when both ends of
    // a 2^-48 interval round to the same float, that float is the answer.
    const SeriesChoice choice = ChooseSeries(a.quadrant, cosine);
    const double value = choice.cosineSeries ? CosineSeries(r) - r * lo : SineSeries(r) + lo;
    const double fast = choice.negated ? -value : value;
    const double margin = (fast < 0.0 ? -fast : fast) * 0x1p-48;
    const float below = static_cast<float>(fast - margin);
    if (below == static_cast<float>(fast + margin)) return below;
    // Near the midpoint of two floats: the double-double series, within
    // 2^-97 of the value, far closer than any float's sine or cosine comes
    // to a midpoint (the exhaustive check confirms it for every float).
    const DoubleDouble exact = choice.cosineSeries ? CosineSeries(a.r) : SineSeries(a.r);
    return RoundedToFloat(choice.negated ? -exact : exact);
}

}  // namespace

float Sine(float x) {
    return CorrectlyRounded(x, false);
}

float Cosine(float x) {
    return CorrectlyRounded(x, true);
}

SineCosine SineCosineOf(double x) {
    if (x == 0.0) return {x, 1.0};
    const ReducedAngle a = ReduceDoubleAngle(x);
    const double r = a.r.hi, lo = a.r.lo;
    const double s = SineSeries(r) + lo, c = CosineSeries(r) - r * lo;
    return {FromQuadrant(a.quadrant, false, s, c), FromQuadrant(a.quadrant, true, s, c)};
}

SineCosine SineCosineOfTurn(uint64_t k, uint64_t n) {
    // 4k/n quarter turns: the quadrant and remainder in integers, exactly,
    // the remainder moved into (−n/2, n/2] so that |r| <= π/4.
    k %= n;
    const uint64_t quarters = 4 * k;
    uint64_t quadrant = quarters / n;
    int64_t remainder = static_cast<int64_t>(quarters % n);
    if (2 * static_cast<uint64_t>(remainder) > n) {
        quadrant += 1;
        remainder -= static_cast<int64_t>(n);
    }
    const double t = static_cast<double>(remainder) / static_cast<double>(n);
    const double r = t * HalfPi.hi + t * HalfPi.lo;
    const double s = SineSeries(r), c = CosineSeries(r);
    const int32_t q = static_cast<int32_t>(quadrant & 3);
    return {FromQuadrant(q, false, s, c), FromQuadrant(q, true, s, c)};
}

}  // namespace quenzel
