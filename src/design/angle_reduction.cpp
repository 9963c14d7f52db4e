// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "design/angle_reduction.h"

#include "design/bit_cast.h"

namespace quenzel {
namespace {

// The bits of 2/π after the binary point, 32 to a word, behind two zero
// words: bit i of 2/π (i >= 1, weight 2^-i) is bit i + 63 of this string,
// counted from the top of word 0, so a window may start before the point.
constexpr uint32_t TwoOverPiBits[] = {
    0x00000000, 0x00000000, 0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0,
    0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561, 0xB7246E3A,
};

constexpr int WindowWords = 5;  // 160 bits of 2/π per reduction

// 2^k for a small integer k, exactly.
double Power2(int k) {
    return BitCast<double>(static_cast<uint64_t>(1023 + k) << 52);
}

}  // namespace

ReducedAngle ReduceFloatAngle(float x) {
    const uint32_t bits = BitCast<uint32_t>(x);
    const uint32_t magnitude = bits & 0x7fffffffu;
    const bool negative = (bits >> 31) != 0;
    // Below the float nearest π/4 (which is above π/4): x is its own r.
    if (magnitude < 0x3f490fdbu) return {0, {static_cast<double>(x), 0.0}};

    // |x| = m·2^e with a 24-bit m (a normal float: |x| >= π/4). Bits of 2/π
    // of weight 2^-i with i <= e − 2 make m·2^e·2^-i a multiple of 4, which
    // changes neither the quadrant nor r, so the window starts at i = e − 1;
    // then m × window is x·2/π modulo 4 in units of 2^-158, short by less
    // than m·2^-158 < 2^-134.
    const int32_t biased = static_cast<int32_t>(magnitude >> 23);
    const uint64_t m = (magnitude & 0x7fffffu) | 0x800000u;
    const int32_t start = biased - 88;  // (e − 1) + 63 with e = biased − 150
    const int32_t word = start / 32;
    const int32_t shift = start % 32;
    uint32_t window[WindowWords];
    for (int j = 0; j < WindowWords; ++j) {
        const uint32_t high = TwoOverPiBits[word + j] << shift;
        const uint32_t low = shift == 0 ? 0u : TwoOverPiBits[word + j + 1] >> (32 - shift);
        window[j] = high | low;
    }
    // The low 160 bits of the product: 2 bits of quadrant, 158 of fraction.
    uint32_t product[WindowWords];
    uint64_t carry = 0;
    for (int j = WindowWords - 1; j >= 0; --j) {
        const uint64_t t = m * window[j] + carry;
        product[j] = static_cast<uint32_t>(t);
        carry = t >> 32;
    }
    uint32_t quadrant = product[0] >> 30;
    product[0] &= 0x3fffffffu;
    // A fraction of a half or more belongs to the next quadrant, as its
    // negative: 1 − fraction, by two's complement in 158 bits.
    const bool nextQuadrant = (product[0] & 0x20000000u) != 0;
    if (nextQuadrant) {
        quadrant = (quadrant + 1) & 3u;
        uint64_t borrow = 1;
        for (int j = WindowWords - 1; j >= 0; --j) {
            const uint64_t t = static_cast<uint64_t>(~product[j]) + borrow;
            product[j] = static_cast<uint32_t>(t);
            borrow = t >> 32;
        }
        product[0] &= 0x3fffffffu;
    }
    // The fraction as a double-double: every word is exact in a double, and
    // the sum of positive terms loses nothing but the last of 106 bits.
    DoubleDouble f{0.0, 0.0};
    for (int j = 0; j < WindowWords; ++j)
        f = Add(f,
                {static_cast<double>(product[j]) * Power2(32 * (WindowWords - 1 - j) - 158), 0.0});
    DoubleDouble r = Multiply(f, HalfPi);
    if (nextQuadrant) r = -r;
    if (negative) {
        r = -r;
        quadrant = (4u - quadrant) & 3u;
    }
    return {static_cast<int32_t>(quadrant), r};
}

ReducedAngle ReduceDoubleAngle(double x) {
    // π/2 = P1 + P2 + P3, P1 and P2 of 33 bits, so k·P1 and k·P2 are exact
    // for |k| < 2^20.
    constexpr double P1 = 0x1.921fb54400000p+0;
    constexpr double P2 = 0x1.0b4611a600000p-34;
    constexpr double P3 = 0x1.3198a2e037073p-69;
    constexpr double TwoOverPi = 0x1.45f306dc9c883p-1;
    constexpr double RoundingShift = 0x1.8p52;  // adding it rounds to an integer
    // Not finite, or past 2^50 where k has no fraction bits left: no angle.
    if (!(x > -0x1p50 && x < 0x1p50)) return {0, {x - x, 0.0}};
    if (!(x > -0.78 && x < 0.78)) {
        const double k = (x * TwoOverPi + RoundingShift) - RoundingShift;
        const double a = x - k * P1;
        const double b = a - k * P2;
        const DoubleDouble r = TwoSum(b, -(k * P3));
        // k's low two bits: k is an integer below 2^52 in magnitude here.
        const double kModulo4 = k - 4.0 * ((k * 0.25 + RoundingShift) - RoundingShift);
        const int32_t q = static_cast<int32_t>(kModulo4 + 4.0) & 3;
        return {q, r};
    }
    return {0, {x, 0.0}};
}

}  // namespace quenzel
