// The vectorised block convolution, written once over a small vector
// interface and instantiated by each kernel file for its own instruction set.
//
// Lane t of a vector accumulator holds output j + t and adds
// h[k] · x[j + t − k·C] for k = 0, 1, …, N − 1, exactly the scalar loop's
// sequence of roundings for that output; only different outputs run side by
// side. The inputs of consecutive outputs are consecutive samples for every
// channel count, so one kernel serves every C: the taps are simply C samples
// apart.
//
// Everything here has internal linkage. The file is compiled once per
// instruction set, and a shared inline copy built with wider instructions
// must never be picked by the linker for the baseline kernel. For the same
// reason it uses nothing from the standard library but plain types.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filter/convolve.h"

namespace quenzel {
namespace {

// Accumulators in flight per group: enough to hide the add latency behind
// throughput, few enough that every compiler keeps them in registers.
constexpr std::ptrdiff_t GroupVectors = 8;
// In the skewed form, accumulators run in chains of this many neighbours
// that take the same tap (one broadcast) from consecutive input vectors;
// chain c runs c · SkewChain · L / C taps ahead of chain 0, so that the
// chains share their input vectors.
constexpr std::ptrdiff_t SkewChain = 2;

inline std::ptrdiff_t MinIndex(std::ptrdiff_t a, std::ptrdiff_t b) { return a < b ? a : b; }
inline std::ptrdiff_t MaxIndex(std::ptrdiff_t a, std::ptrdiff_t b) { return a > b ? a : b; }

// V provides: Lanes, Vec, BroadcastIsOneLoad, Zero(), Load(p) (unaligned), Broadcast(p),
// Mul(a, b) = a · b and Add(a, b) = a + b, each rounded by itself, and
// Store(p, v) (unaligned).
template <class V>
class BlockConvolver {
public:
    using Vec = typename V::Vec;
    static constexpr std::ptrdiff_t L = V::Lanes;

    BlockConvolver(const float* h, std::ptrdiff_t N, std::ptrdiff_t C, const float* history,
                   const float* x, std::ptrdiff_t S, float* y)
        : h_(h), N_(N), C_(C), historyEnd_(history + N * C), x_(x), y_(y) {
        // The seam: the last L history samples followed by the first L block
        // samples, so that the one vector of a tap that crosses from history
        // into the block is a single load. Only entries that exist are copied;
        // the others are never selected by any lane.
        const std::ptrdiff_t span = N * C;
        for (std::ptrdiff_t i = 0; i < L; ++i) {
            seamStore_[i] = span - L + i >= 0 ? history[span - L + i] : 0.0f;
            seamStore_[L + i] = i < S ? x[i] : 0.0f;
        }
    }

    // Outputs j0 … j0 + B·L − 1, all inside the block.
    template <int B>
    void Group(std::ptrdiff_t j0) const {
        Vec acc[B];
#pragma GCC unroll 16
        for (int b = 0; b < B; ++b) acc[b] = V::Zero();  // +0.0: so no output is −0.0

        // Tap k reads x[base … base + B·L − 1] with base = j0 − k·C. The taps
        // with base ≥ 0 read only the block, those with base + B·L ≤ 0 only the
        // history; in between (about B·L / C taps) each vector picks its own
        // source. Each range runs in increasing k, so every lane keeps tap order.
        const std::ptrdiff_t blockTaps = MinIndex(N_, j0 / C_ + 1);
        const std::ptrdiff_t mixedEnd =
            MaxIndex(blockTaps, MinIndex(N_, (j0 + B * L + C_ - 1) / C_));

        std::ptrdiff_t k = 0;
        for (; k < blockTaps; ++k) {
            const float* p = x_ + (j0 - k * C_);
            const Vec hk = V::Broadcast(h_ + k);
#pragma GCC unroll 16
            for (int b = 0; b < B; ++b) acc[b] = V::Add(acc[b], V::Mul(hk, V::Load(p + b * L)));
        }
        for (; k < mixedEnd; ++k) {
            const std::ptrdiff_t base = j0 - k * C_;
            const Vec hk = V::Broadcast(h_ + k);
#pragma GCC unroll 16
            for (int b = 0; b < B; ++b) acc[b] = V::Add(acc[b], V::Mul(hk, LoadAt(base + b * L)));
        }
        for (; k < N_; ++k) {
            const float* p = historyEnd_ + (j0 - k * C_);
            const Vec hk = V::Broadcast(h_ + k);
#pragma GCC unroll 16
            for (int b = 0; b < B; ++b) acc[b] = V::Add(acc[b], V::Mul(hk, V::Load(p + b * L)));
        }

#pragma GCC unroll 16
        for (int b = 0; b < B; ++b) V::Store(y_ + j0 + b * L, acc[b]);
    }

    // The same outputs as Group<GroupVectors>(j0) with fewer input loads, for
    // a channel count CC that divides SkewChain · L, known at compile time.
    //
    // Accumulator b (outputs j0 + L·b …) runs skew[b] taps ahead of
    // accumulator 0 (see SkewChain): at step t it takes tap t + skew[b], whose
    // input vector starts at j0 − t·CC + L·b − skew[b]·CC. Accumulators in the
    // same place of their chains get the same vector, so a step loads
    // SkewChain input vectors and broadcasts GroupVectors / SkewChain taps
    // instead of loading GroupVectors vectors; the loads, half of which split
    // a cache line, are what bounds the plain form. Every accumulator still
    // takes its taps one by one in increasing order; the skew only changes
    // which outputs run side by side. Steps where some accumulator has no tap
    // (the first and last skew[B − 1]) or where the vectors straddle the seam
    // take the general path.
    template <int CC>
    void SkewedGroup(std::ptrdiff_t j0) const {
        constexpr int B = static_cast<int>(GroupVectors);
        constexpr std::ptrdiff_t lastSkew = Skew<CC>(B - 1);
        Vec acc[B];
#pragma GCC unroll 16
        for (int b = 0; b < B; ++b) acc[b] = V::Zero();

        // Steps t = −lastSkew … N − 1. All accumulators have a tap for
        // t in [0, N − lastSkew); all vectors lie in the block while
        // j0 − t·CC ≥ 0 and all in the history once j0 + rest + L ≤ t·CC.
        const std::ptrdiff_t fullEnd = N_ - lastSkew;
        const std::ptrdiff_t blockEnd = MaxIndex(0, MinIndex(fullEnd, j0 / CC + 1));
        const std::ptrdiff_t historyBegin =
            MaxIndex(blockEnd, MinIndex(fullEnd, (j0 + MaxRest<CC>() + L + CC - 1) / CC));
        // SkewedPaysOff guarantees fullEnd > 0.
        std::ptrdiff_t t = -lastSkew;
        for (; t < 0; ++t) SkewedStep<CC, false>(acc, j0, t);
        for (; t < blockEnd; ++t) {
            const float* p = x_ + (j0 - t * CC);
#pragma GCC unroll 16
            for (int b = 0; b < B; ++b) {
                const std::ptrdiff_t skew = Skew<CC>(b);
                acc[b] = V::Add(acc[b], V::Mul(V::Broadcast(h_ + t + skew),
                                               V::Load(p + (L * b - skew * CC))));
            }
        }
        for (; t < historyBegin; ++t) SkewedStep<CC, true>(acc, j0, t);
        for (; t < fullEnd; ++t) {
            const float* p = historyEnd_ + (j0 - t * CC);
#pragma GCC unroll 16
            for (int b = 0; b < B; ++b) {
                const std::ptrdiff_t skew = Skew<CC>(b);
                acc[b] = V::Add(acc[b], V::Mul(V::Broadcast(h_ + t + skew),
                                               V::Load(p + (L * b - skew * CC))));
            }
        }
        for (; t < N_; ++t) SkewedStep<CC, false>(acc, j0, t);

#pragma GCC unroll 16
        for (int b = 0; b < B; ++b) V::Store(y_ + j0 + b * L, acc[b]);
    }

    // Whether SkewedGroup pays off: its general steps (about twice the
    // largest skew, plus the seam) must be few beside the fast ones.
    static constexpr bool SkewedPaysOff(std::ptrdiff_t N, std::ptrdiff_t C) {
        return (SkewChain * L) % C == 0 &&
               N >= 16 * (L * SkewChain * ((GroupVectors - 1) / SkewChain) / C) + 8;
    }

    // A group of 1 … GroupVectors vectors starting at j0.
    void NarrowGroup(std::ptrdiff_t vectors, std::ptrdiff_t j0) const {
        switch (vectors) {
            case 1: Group<1>(j0); break;
            case 2: Group<2>(j0); break;
            case 3: Group<3>(j0); break;
            case 4: Group<4>(j0); break;
            case 5: Group<5>(j0); break;
            case 6: Group<6>(j0); break;
            case 7: Group<7>(j0); break;
            default: Group<8>(j0); break;
        }
    }

private:
    template <int CC>
    static constexpr std::ptrdiff_t Skew(std::ptrdiff_t b) {
        return L * SkewChain * (b / SkewChain) / CC;
    }

    // The largest distance from a step's first input to an accumulator's.
    template <int CC>
    static constexpr std::ptrdiff_t MaxRest() {
        std::ptrdiff_t rest = 0;
        for (std::ptrdiff_t b = 0; b < GroupVectors; ++b) rest = MaxIndex(rest, L * b - Skew<CC>(b) * CC);
        return rest;
    }

    // One step of SkewedGroup with every test made: which accumulators have a
    // tap at step t (all of them when allActive) and where each vector lives.
    template <int CC, bool allActive>
    void SkewedStep(Vec* acc, std::ptrdiff_t j0, std::ptrdiff_t t) const {
#pragma GCC unroll 16
        for (int b = 0; b < static_cast<int>(GroupVectors); ++b) {
            const std::ptrdiff_t skew = Skew<CC>(b);
            const std::ptrdiff_t k = t + skew;
            if (allActive || (k >= 0 && k < N_)) {
                acc[b] = V::Add(acc[b], V::Mul(V::Broadcast(h_ + k),
                                               LoadAt(j0 - t * CC + (L * b - skew * CC))));
            }
        }
    }

    // The vector x[o … o + L − 1], from wherever each sample lives.
    Vec LoadAt(std::ptrdiff_t o) const {
        if (o >= 0) return V::Load(x_ + o);
        if (o <= -L) return V::Load(historyEnd_ + o);
        return V::Load(seamStore_ + L + o);
    }

    const float* h_;
    std::ptrdiff_t N_;
    std::ptrdiff_t C_;
    const float* historyEnd_;
    const float* x_;
    float* y_;
    float seamStore_[2 * L];
};

template <class V>
void ConvolveBlock(const float* h, int32_t N, int32_t C, const float* history, const float* x,
                   std::size_t S, float* y) {
    constexpr std::ptrdiff_t L = V::Lanes;
    constexpr std::ptrdiff_t width = GroupVectors * L;
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(S);
    if (count < L) {
        // Fewer samples than one vector: nothing to gain.
        ConvolveReference(h, N, C, history, x, S, y);
        return;
    }
    const BlockConvolver<V> convolver(h, N, C, history, x, count, y);

    // Full groups; the channel count picks the skewed form at compile time.
    const auto groups = [&](auto skewed) {
        std::ptrdiff_t j0 = 0;
        for (; j0 + width <= count; j0 += width) skewed(j0);
        return j0;
    };
    // Skewing trades input loads for tap broadcasts: it needs a one-load
    // broadcast, which SSE2 lacks.
    const bool skew = V::BroadcastIsOneLoad && BlockConvolver<V>::SkewedPaysOff(N, C);
    std::ptrdiff_t j0 = 0;
    switch (skew ? C : 0) {
        case 1: j0 = groups([&](std::ptrdiff_t j) { convolver.template SkewedGroup<1>(j); }); break;
        case 2: j0 = groups([&](std::ptrdiff_t j) { convolver.template SkewedGroup<2>(j); }); break;
        case 4: j0 = groups([&](std::ptrdiff_t j) { convolver.template SkewedGroup<4>(j); }); break;
        case 8: j0 = groups([&](std::ptrdiff_t j) { convolver.template SkewedGroup<8>(j); }); break;
        default:
            j0 = groups([&](std::ptrdiff_t j) { convolver.template Group<GroupVectors>(j); });
            break;
    }

    // The rest: one narrower group, shifted back so that it ends at the
    // block's end. The outputs it recomputes come out identical.
    const std::ptrdiff_t rest = count - j0;
    if (rest == 0) return;
    const std::ptrdiff_t vectors = (rest + L - 1) / L;
    if (vectors * L <= count) {
        convolver.NarrowGroup(vectors, count - vectors * L);
    } else {
        // A block shorter than its rounded-up rest, so j0 is 0: the whole
        // vectors first, then one last vector ending at the block's end.
        convolver.NarrowGroup(rest / L, 0);
        convolver.template Group<1>(count - L);
    }
}

}  // namespace
}  // namespace quenzel
