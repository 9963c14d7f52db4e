// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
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

#include "filter/convolve_reference.h"

namespace quenzel {
namespace {

// Accumulators in flight per group: enough to hide the add latency behind
// throughput, few enough that every compiler keeps them in registers.
constexpr std::ptrdiff_t GroupVectors = 8;
// A skewed group (see BlockConvolver::SkewedGroup): `chains` chains of
// `chainLength` neighbouring accumulators, for channel count CC, which must
// divide chainLength · lanes so that all chains share their input vectors.
// A shape is used for kernels of more than `rampShare` times its largest
// skew (see SkewedApplies).
template <int CC_, int chainLength, int chains, int rampShare = 2>
struct SkewShape {
    static constexpr int CC = CC_;
    static constexpr int Q = chainLength;
    static constexpr int Chains = chains;
    static constexpr int Vectors = chainLength * chains;
    static constexpr int RampShare = rampShare;
};

inline std::ptrdiff_t MinIndex(std::ptrdiff_t a, std::ptrdiff_t b) {
    return a < b ? a : b;
}
inline std::ptrdiff_t MaxIndex(std::ptrdiff_t a, std::ptrdiff_t b) {
    return a > b ? a : b;
}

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
        if (span >= L && S >= L) {
            V::Store(seamStore_, V::Load(history + span - L));
            V::Store(seamStore_ + L, V::Load(x));
            return;
        }
        for (std::ptrdiff_t i = 0; i < L; ++i) {
            seamStore_[i] = span - L + i >= 0 ? history[span - L + i] : 0.0f;
            seamStore_[L + i] = i < S ? x[i] : 0.0f;
        }
    }

    // Outputs j0 … j0 + B·L − 1, all inside the block.
    template <int B>
    [[gnu::always_inline]] void Group(std::ptrdiff_t j0) const {
        GroupTo<B>(j0, y_ + j0);
    }

    // The same outputs, stored at `out` instead of their place in y.
    template <int B>
    [[gnu::always_inline]] void GroupTo(std::ptrdiff_t j0, float* out) const {
        Vec acc[B];
#pragma GCC unroll 16
        for (int b = 0; b < B; ++b) acc[b] = V::Zero();  // +0.0: so no output is −0.0

        // Tap k reads x[base … base + B·L − 1] with base = j0 − k·C. Past the
        // head every tap reads the block. In the head, a staged copy of
        // history and block start serves every tap alike; without one, the
        // taps with base ≥ 0 read only the block, those with base + B·L ≤ 0
        // only the history, and in between (about B·L / C taps) the vectors
        // are split between history, seam and block (MixedTap). Each range
        // runs in increasing k, so every lane keeps tap order.
        const bool head = j0 < (N_ - 1) * C_;
        if (!head || staged_ != nullptr) {
            Taps<B>(acc, (head ? staged_ : x_) + j0, 0, N_);
            StoreGroup<B>(acc, out);
            return;
        }
        const std::ptrdiff_t blockTaps = MinIndex(N_, Quotient(j0, C_) + 1);
        const std::ptrdiff_t mixedEnd =
            MaxIndex(blockTaps, MinIndex(N_, Quotient(j0 + B * L + C_ - 1, C_)));
        Taps<B>(acc, x_ + j0, 0, blockTaps);
        for (std::ptrdiff_t k = blockTaps; k < mixedEnd; ++k)
            MixedTap<B>(acc, V::Broadcast(h_ + k), j0 - k * C_);
        Taps<B>(acc, historyEnd_ + j0, mixedEnd, N_);
        StoreGroup<B>(acc, out);
    }

    // Whether the head's inputs have been staged (StageHead).
    static constexpr std::ptrdiff_t StagedHeadLimit = 512;
    static constexpr std::ptrdiff_t StageSize = 2 * StagedHeadLimit + GroupVectors * L;

    // Copies the (N − 1)·C history samples the block reaches back to, and
    // the block's first samples after them, into `stage` (StageSize floats),
    // for every plain group in the head to read from, when they fit. The
    // copy is taken before any output is stored, so it holds inputs even
    // when y is x.
    void StageHead(float* stage, std::ptrdiff_t count) {
        const std::ptrdiff_t P = (N_ - 1) * C_;
        if (P > StagedHeadLimit) return;
        // A head group starts before P and is at most GroupVectors wide.
        const std::ptrdiff_t Q = MinIndex(count, P + GroupVectors * L);
        for (std::ptrdiff_t i = 0; i < P; ++i) stage[i] = historyEnd_[i - P];
        for (std::ptrdiff_t i = 0; i < Q; ++i) stage[P + i] = x_[i];
        staged_ = stage + P;
    }

    // Outputs j0 … j0 + K::Vectors·L − 1, as Group would compute them but with
    // fewer input loads, for the channel count K::CC.
    //
    // Accumulator b (outputs j0 + L·b …) belongs to chain c = b / Q, and
    // chain c runs Skew(c) = c·Q·L / CC taps ahead of chain 0: at step t it
    // takes tap t + Skew(c), whose input vector starts at j0 − t·CC + L·(b mod Q).
    // So all chains share the same Q input vectors and each chain broadcasts
    // one tap: a step makes Q + Chains loads for Q·Chains accumulators, where
    // the plain form makes one per accumulator and one broadcast; those loads,
    // half of which split a cache line, are what bounds the plain form. Every
    // accumulator still takes its taps one by one in increasing order; the
    // skew only changes which outputs run side by side.
    //
    // Steps t = −Skew(Chains − 1) … N − 1: in the first and last Skew(Chains − 1)
    // steps only some chains have a tap, and within each range of steps the
    // vectors come from the block, from the history, or (near the seam) from
    // both; each case has its own loop.
    template <class K>
    void SkewedGroup(std::ptrdiff_t j0) const {
        static_assert((K::Q * L) % K::CC == 0, "chains must share their input vectors");
        Vec acc[K::Vectors];
#pragma GCC unroll 16
        for (int b = 0; b < K::Vectors; ++b) acc[b] = V::Zero();
        ChainsStarting<K, K::Chains - 1>(acc, j0);
        ChainRange<K, 0, K::Chains>(acc, j0, 0, N_ - Skew<K>(K::Chains - 1));
        ChainsEnding<K, K::Chains - 1>(acc, j0);
        StoreGroup<K::Vectors>(acc, y_ + j0);
    }

    // Whether SkewedGroup<K> applies: the kernel must have more taps than the
    // largest skew, so that there are steps where every chain has a tap, and
    // enough more that the ramps stay short beside them.
    template <class K>
    static constexpr bool SkewedApplies(std::ptrdiff_t N) {
        return N > K::RampShare * Skew<K>(K::Chains - 1);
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
    // Taps [k0, k1) of outputs j0 … j0 + B·L − 1, their inputs at
    // p − k·C + b·L with p the place of x[j0] in the buffer they come from.
    template <int B>
    [[gnu::always_inline]] void Taps(Vec* acc, const float* p, std::ptrdiff_t k0,
                                     std::ptrdiff_t k1) const {
        for (std::ptrdiff_t k = k0; k < k1; ++k) {
            const float* const q = p - k * C_;
            const Vec hk = V::Broadcast(h_ + k);
#pragma GCC unroll 16
            for (int b = 0; b < B; ++b) acc[b] = V::Add(acc[b], V::Mul(hk, V::Load(q + b * L)));
        }
    }

    // `out` is passed in, not formed from y_ here: the stores might otherwise
    // be taken to change y_, which would then be read again for every store.
    template <int B>
    void StoreGroup(const Vec* acc, float* const out) const {
#pragma GCC unroll 16
        for (int b = 0; b < B; ++b) V::Store(out + b * L, acc[b]);
    }

    // a / b for a ≥ 0 and b > 0, in 32 bits where a fits (a faster division).
    static std::ptrdiff_t Quotient(std::ptrdiff_t a, std::ptrdiff_t b) {
        if (a <= 0x7FFFFFFF)
            return static_cast<std::ptrdiff_t>(static_cast<uint32_t>(a) / static_cast<uint32_t>(b));
        return a / b;
    }

    // A tap whose vectors start at base + b·L with −B·L < base < 0: the first
    // −base / L vectors lie in the history, the next one on the seam (which
    // also serves a vector starting exactly at 0), the others in the block.
    // The split moves by one vector every L / C taps; one jump per tap
    // replaces a test per vector.
    template <int B>
    void MixedTap(Vec* acc, Vec hk, std::ptrdiff_t base) const {
        static_assert(B <= 8, "a case per vector");
        switch ((-base) / L) {
        case 0: MixedStep<B, 0>(acc, hk, base); break;
        case 1:
            if constexpr (B > 1) MixedStep<B, 1>(acc, hk, base);
            break;
        case 2:
            if constexpr (B > 2) MixedStep<B, 2>(acc, hk, base);
            break;
        case 3:
            if constexpr (B > 3) MixedStep<B, 3>(acc, hk, base);
            break;
        case 4:
            if constexpr (B > 4) MixedStep<B, 4>(acc, hk, base);
            break;
        case 5:
            if constexpr (B > 5) MixedStep<B, 5>(acc, hk, base);
            break;
        case 6:
            if constexpr (B > 6) MixedStep<B, 6>(acc, hk, base);
            break;
        default:
            if constexpr (B > 7) MixedStep<B, 7>(acc, hk, base);
            break;
        }
    }

    template <int B, int historyVectors>
    void MixedStep(Vec* acc, Vec hk, std::ptrdiff_t base) const {
#pragma GCC unroll 16
        for (int b = 0; b < B; ++b) {
            const std::ptrdiff_t o = base + b * L;
            const float* p = b < historyVectors    ? historyEnd_ + o
                             : b == historyVectors ? seamStore_ + L + o
                                                   : x_ + o;
            acc[b] = V::Add(acc[b], V::Mul(hk, V::Load(p)));
        }
    }

    template <class K>
    static constexpr std::ptrdiff_t Skew(int chain) {
        return chain * K::Q * L / K::CC;
    }

    // The steps before chain 0 starts: chains first … Chains − 1 have a tap
    // in [−Skew(first), −Skew(first − 1)); their vectors lie past j0, in the block.
    template <class K, int first>
    [[gnu::always_inline]] void ChainsStarting(Vec* acc, std::ptrdiff_t j0) const {
        if constexpr (first > 0) {
            const std::ptrdiff_t t = -Skew<K>(first);
            RunSteps<K, first, K::Chains>(acc, x_ + (j0 - t * K::CC), h_ + t, t,
                                          -Skew<K>(first - 1));
            ChainsStarting<K, first - 1>(acc, j0);
        }
    }

    // The steps after the last chain has run out of taps: chains 0 … last − 1
    // have a tap in [N − Skew(last), N − Skew(last − 1)).
    template <class K, int last>
    [[gnu::always_inline]] void ChainsEnding(Vec* acc, std::ptrdiff_t j0) const {
        if constexpr (last > 0) {
            ChainRange<K, 0, last>(acc, j0, N_ - Skew<K>(last), N_ - Skew<K>(last - 1));
            ChainsEnding<K, last - 1>(acc, j0);
        }
    }

    // Everything a skewed group runs is inlined into it: its accumulators
    // then stay in registers.
    //
    // Steps [tBegin, tEnd) of chains [first, end): block-only steps, then
    // those that straddle the seam, then history-only ones (t grows, so the
    // inputs move back in time).
    template <class K, int first, int end>
    [[gnu::always_inline]] void ChainRange(Vec* acc, std::ptrdiff_t j0, std::ptrdiff_t tBegin,
                                           std::ptrdiff_t tEnd) const {
        // Inputs of step t span j0 − t·CC … j0 − t·CC + Q·L − 1.
        constexpr std::ptrdiff_t CC = K::CC;
        const std::ptrdiff_t blockEnd = MaxIndex(tBegin, MinIndex(tEnd, j0 / CC + 1));
        const std::ptrdiff_t historyBegin =
            MaxIndex(blockEnd, MinIndex(tEnd, (j0 + K::Q * L + CC - 1) / CC));
        std::ptrdiff_t t = tBegin;
        t = RunSteps<K, first, end>(acc, x_ + (j0 - t * CC), h_ + t, t, blockEnd);
        for (; t < historyBegin; ++t) {
            Vec v[K::Q];
#pragma GCC unroll 16
            for (int q = 0; q < K::Q; ++q) v[q] = V::InRegister(LoadAt(j0 - t * CC + q * L));
            ChainStep<K, first, end>(acc, v, h_ + t);
        }
        RunSteps<K, first, end>(acc, historyEnd_ + (j0 - t * CC), h_ + t, t, tEnd);
    }

    // Steps [t, tEnd) with every input in one buffer: `in` is the first
    // step's input, `taps` its tap (chain 0's). The addresses are carried
    // as pointers, so that the loop's own bookkeeping (two pointer steps and
    // the test) stays a small part of a step. Returns tEnd.
    template <class K, int first, int end>
    [[gnu::always_inline]] std::ptrdiff_t RunSteps(Vec* acc, const float* in, const float* taps,
                                                   std::ptrdiff_t t, std::ptrdiff_t tEnd) const {
        constexpr std::ptrdiff_t CC = K::CC;
        const float* const tapsEnd = taps + (tEnd - t);
        for (; taps < tapsEnd; in -= CC, ++taps) StepFrom<K, first, end>(acc, in, taps);
        return tEnd;
    }

    template <class K, int first, int end>
    [[gnu::always_inline]] void StepFrom(Vec* acc, const float* in, const float* taps) const {
        Vec v[K::Q];
#pragma GCC unroll 16
        for (int q = 0; q < K::Q; ++q) v[q] = V::InRegister(V::Load(in + q * L));
        ChainStep<K, first, end>(acc, v, taps);
    }

    // One step: the Q shared input vectors `v`, and chain c's tap at
    // taps + Skew(c) (`taps` is chain 0's, which it may not have).
    template <class K, int first, int end>
    [[gnu::always_inline]] void ChainStep(Vec* acc, const Vec* v, const float* taps) const {
#pragma GCC unroll 16
        for (int c = first; c < end; ++c) {
            const Vec hk = V::Broadcast(taps + Skew<K>(c));
#pragma GCC unroll 16
            for (int q = 0; q < K::Q; ++q) {
                Vec& a = acc[c * K::Q + q];
                a = V::Add(a, V::Mul(hk, v[q]));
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
    const float* staged_ = nullptr;
    float seamStore_[2 * L];
};

// Kernels of at most ShortTaps taps: the taps stay in registers, and the
// outputs that reach into the history (the first (N − 1)·C) read a staged
// copy of history and block start, so no tap needs the seam logic. The fixed
// cost per block is then small enough for blocks of a few hundred samples.
constexpr int ShortTaps = 8;
// The staged copy lives on the stack: (N − 1)·C must not exceed this.
constexpr std::ptrdiff_t ShortHeadLimit = 256;

template <class V, int NT>
[[gnu::noinline]] void ConvolveShort(const float* h, std::ptrdiff_t C, const float* history,
                                     const float* x, std::ptrdiff_t count, float* y) {
    using Vec = typename V::Vec;
    constexpr std::ptrdiff_t L = V::Lanes;
    constexpr std::ptrdiff_t Unroll = 4;
    Vec taps[NT];
#pragma GCC unroll 16
    for (int k = 0; k < NT; ++k) taps[k] = V::Broadcast(h + k);
    const std::ptrdiff_t P = (NT - 1) * C;  // history samples read, and outputs that read them

    // Outputs [b0, count) read the block only; b0 ≥ P, and [b0, count) is
    // whole vectors. The head [0, b0) has fewer than P + L outputs.
    const std::ptrdiff_t bodyVectors = count > P ? (count - P) / L : 0;
    const std::ptrdiff_t b0 = count - bodyVectors * L;

    // The head's inputs, staged before any output is stored (y may be x):
    // stage[P + m] = history[span + m] for m < 0 and x[m] for m < max(b0, L)
    // (count ≥ L), so that the head is stored in whole vectors (below).
    float stage[ShortHeadLimit + ShortHeadLimit + 2 * L];
    const float* const historyTail = history + (NT * C - P);
    for (std::ptrdiff_t i = 0; i < P; ++i) stage[i] = historyTail[i];
    const std::ptrdiff_t staged = b0 > L ? b0 : L;
    for (std::ptrdiff_t m = 0; m < staged; ++m) stage[P + m] = x[m];

    // The body, last vectors first: a vector at j reads x[j − P … j + L − 1],
    // none of which a vector stored before it (all at j + L or later) covers.
    std::ptrdiff_t j = count;
    for (; j - Unroll * L >= b0; j -= Unroll * L) {
        const float* const p = x + (j - Unroll * L);
        Vec acc[Unroll];
#pragma GCC unroll 16
        for (int u = 0; u < Unroll; ++u) acc[u] = V::Zero();
#pragma GCC unroll 16
        for (int k = 0; k < NT; ++k) {
            const float* const q = p - k * C;
#pragma GCC unroll 16
            for (int u = 0; u < Unroll; ++u)
                acc[u] = V::Add(acc[u], V::Mul(taps[k], V::Load(q + u * L)));
        }
        float* const out = y + (j - Unroll * L);
#pragma GCC unroll 16
        for (int u = 0; u < Unroll; ++u) V::Store(out + u * L, acc[u]);
    }
    for (; j - L >= b0; j -= L) {
        const float* const p = x + (j - L);
        Vec acc = V::Zero();
#pragma GCC unroll 16
        for (int k = 0; k < NT; ++k) acc = V::Add(acc, V::Mul(taps[k], V::Load(p - k * C)));
        V::Store(y + (j - L), acc);
    }

    // The head from the stage, stored last, in whole vectors: where b0 is
    // not a multiple of L the last one ends at b0 and overlaps the one
    // before it (or, for b0 < L, the body's first outputs), storing again
    // the values those outputs already have. The stage holds every input
    // these vectors read, so none comes from x, which in place now holds
    // outputs.
    const auto head = [&](std::ptrdiff_t at) __attribute__((always_inline)) {
        const float* const p = stage + P + at;
        Vec acc = V::Zero();
#pragma GCC unroll 16
        for (int k = 0; k < NT; ++k) acc = V::Add(acc, V::Mul(taps[k], V::Load(p - k * C)));
        V::Store(y + at, acc);
    };
    std::ptrdiff_t v = 0;
    for (; v + L <= b0; v += L) head(v);
    if (v < b0) head(b0 > L ? b0 - L : 0);
}

// Blocks of fewer samples than a vector, for kernels whose (N − 1)·C
// history samples fit this stage: one vector over a staged copy of history
// and block, its first S lanes stored. One chain of N additions and the
// staging: it pays from about TinyMinimumTaps tap-outputs (S·N) on.
constexpr std::ptrdiff_t TinyHeadLimit = 1024;
constexpr std::ptrdiff_t TinyMinimumTaps = 20;

template <class V>
[[gnu::noinline]] void ConvolveTiny(const float* h, std::ptrdiff_t N, std::ptrdiff_t C,
                                    const float* history, const float* x, std::ptrdiff_t count,
                                    float* y) {
    using Vec = typename V::Vec;
    constexpr std::ptrdiff_t L = V::Lanes;
    const std::ptrdiff_t P = (N - 1) * C;
    float stage[TinyHeadLimit + L];
    const float* const historyTail = history + C;
    for (std::ptrdiff_t i = 0; i < P; ++i) stage[i] = historyTail[i];
    for (std::ptrdiff_t m = 0; m < L; ++m) stage[P + m] = m < count ? x[m] : 0.0f;
    Vec acc = V::Zero();
    for (std::ptrdiff_t k = 0; k < N; ++k)
        acc = V::Add(acc, V::Mul(V::Broadcast(h + k), V::Load(stage + P - k * C)));
    float out[L];
    V::Store(out, acc);
    for (std::ptrdiff_t i = 0; i < count; ++i) y[i] = out[i];
}

// The short path for N taps, if N is short and the head fits the stage.
template <class V>
bool ConvolveShortIfFits(const float* h, int32_t N, int32_t C, const float* history, const float* x,
                         std::ptrdiff_t count, float* y) {
    if (N > ShortTaps || std::ptrdiff_t{N - 1} * C > ShortHeadLimit) return false;
    switch (N) {
    case 1: ConvolveShort<V, 1>(h, C, history, x, count, y); break;
    case 2: ConvolveShort<V, 2>(h, C, history, x, count, y); break;
    case 3: ConvolveShort<V, 3>(h, C, history, x, count, y); break;
    case 4: ConvolveShort<V, 4>(h, C, history, x, count, y); break;
    case 5: ConvolveShort<V, 5>(h, C, history, x, count, y); break;
    case 6: ConvolveShort<V, 6>(h, C, history, x, count, y); break;
    case 7: ConvolveShort<V, 7>(h, C, history, x, count, y); break;
    default: ConvolveShort<V, 8>(h, C, history, x, count, y); break;
    }
    return true;
}

// Kernels longer than ShortTaps (or short ones whose head does not fit the
// stage), on blocks of at least one vector.
template <class V>
[[gnu::noinline]] void ConvolveLong(const float* h, int32_t N, int32_t C, const float* history,
                                    const float* x, std::ptrdiff_t count, float* y) {
    constexpr std::ptrdiff_t L = V::Lanes;
    constexpr std::ptrdiff_t width = GroupVectors * L;
    BlockConvolver<V> convolver(h, N, C, history, x, count, y);
    float stage[BlockConvolver<V>::StageSize];
    convolver.StageHead(stage, count);

    // Groups run from the block's end to its start, so that with y == x every
    // group has read its inputs (all at or before its last output) before a
    // later group's outputs overwrite them. The r0 = count mod L outputs that
    // fill no whole vector come first in the block: their vector, outputs
    // 0 … L − 1, is computed before anything is stored and its first r0
    // lanes are stored last.
    const std::ptrdiff_t r0 = count % L;
    float first[L];
    if (r0 != 0) convolver.template GroupTo<1>(0, first);

    // Full groups from the end; the channel count picks the skewed form at
    // compile time.
    std::ptrdiff_t end = count;
    const auto groups = [&](auto shape) __attribute__((always_inline)) {
        using K = decltype(shape);
        if constexpr (!V::BroadcastIsOneLoad) {
            return false;  // skewing trades input loads for broadcasts, which SSE2 lacks
        } else {
            if (!BlockConvolver<V>::template SkewedApplies<K>(N)) return false;
            for (; end - r0 >= K::Vectors * L; end -= K::Vectors * L) {
                convolver.template SkewedGroup<K>(end - K::Vectors * L);
            }
            return true;
        }
    };
    // Where the channel count allows, long kernels take six chains of two
    // (12 accumulators, 2 input vectors and a tap: all 16 registers), whose
    // step has the fewest operations per tap-output; what is left of the
    // block, and shorter kernels, take four chains of two.
    switch (C) {
    case 1:
        groups(SkewShape<1, 2, 6, 4>{});
        groups(SkewShape<1, 2, 4>{});
        break;
    case 2:
        groups(SkewShape<2, 2, 6, 4>{});
        groups(SkewShape<2, 2, 4>{});
        break;
    case 3: groups(SkewShape<3, 3, 3>{}); break;
    case 4:
        groups(SkewShape<4, 2, 6, 4>{});
        groups(SkewShape<4, 2, 4>{});
        break;
    case 6: groups(SkewShape<6, 3, 3>{}); break;
    case 8:
        groups(SkewShape<8, 2, 6, 4>{});
        groups(SkewShape<8, 2, 4>{});
        break;
    default: break;
    }
    // Plain groups: all of them, or what a (wider) skewed group leaves.
    for (; end - r0 >= width; end -= width) convolver.template Group<GroupVectors>(end - width);

    // Fewer than GroupVectors whole vectors remain after r0.
    const std::ptrdiff_t vectors = (end - r0) / L;
    if (vectors > 0) convolver.NarrowGroup(vectors, r0);
    for (std::ptrdiff_t i = 0; i < r0; ++i) y[i] = first[i];
}

template <class V>
void ConvolveBlock(const float* h, int32_t N, int32_t C, const float* history, const float* x,
                   std::size_t S, float* y) {
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(S);
    if (count < V::Lanes) {
        // One output is one chain of N additions either way; below about
        // 20 tap-outputs the plain loop is done before the stage is filled;
        // a long history is not worth staging for a few outputs.
        if (count >= 2 && count * N >= TinyMinimumTaps &&
            std::ptrdiff_t{N - 1} * C <= TinyHeadLimit) {
            ConvolveTiny<V>(h, N, C, history, x, count, y);
        } else {
            ConvolveReference(h, N, C, history, x, S, y);
        }
        return;
    }
    if (ConvolveShortIfFits<V>(h, N, C, history, x, count, y)) return;
    ConvolveLong<V>(h, N, C, history, x, count, y);
}

}  // namespace
}  // namespace quenzel
