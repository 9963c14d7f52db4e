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
template <int CC_, int chainLength, int chains>
struct SkewShape {
    static constexpr int CC = CC_;
    static constexpr int Q = chainLength;
    static constexpr int Chains = chains;
    static constexpr int Vectors = chainLength * chains;
};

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
        Vec acc[B];
#pragma GCC unroll 16
        for (int b = 0; b < B; ++b) acc[b] = V::Zero();  // +0.0: so no output is −0.0

        // Tap k reads x[base … base + B·L − 1] with base = j0 − k·C. The taps
        // with base ≥ 0 read only the block, those with base + B·L ≤ 0 only the
        // history; in between (about B·L / C taps) the vectors are split
        // between history, seam and block (MixedTap). Each range runs in
        // increasing k, so every lane keeps tap order. Past the head every tap
        // reads the block, and the divisions are not needed.
        const bool head = j0 < (N_ - 1) * C_;
        const std::ptrdiff_t blockTaps = head ? MinIndex(N_, Quotient(j0, C_) + 1) : N_;
        const std::ptrdiff_t mixedEnd =
            head ? MaxIndex(blockTaps, MinIndex(N_, Quotient(j0 + B * L + C_ - 1, C_))) : N_;

        std::ptrdiff_t k = 0;
        for (; k < blockTaps; ++k) {
            const float* p = x_ + (j0 - k * C_);
            const Vec hk = V::Broadcast(h_ + k);
#pragma GCC unroll 16
            for (int b = 0; b < B; ++b) acc[b] = V::Add(acc[b], V::Mul(hk, V::Load(p + b * L)));
        }
        for (; k < mixedEnd; ++k) MixedTap<B>(acc, V::Broadcast(h_ + k), j0 - k * C_);
        for (; k < N_; ++k) {
            const float* p = historyEnd_ + (j0 - k * C_);
            const Vec hk = V::Broadcast(h_ + k);
#pragma GCC unroll 16
            for (int b = 0; b < B; ++b) acc[b] = V::Add(acc[b], V::Mul(hk, V::Load(p + b * L)));
        }
        StoreGroup<B>(acc, j0);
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
        StoreGroup<K::Vectors>(acc, j0);
    }

    // Whether SkewedGroup<K> applies: the kernel must have more taps than the
    // largest skew, so that there are steps where every chain has a tap, and
    // enough more that the ramps stay short beside them.
    template <class K>
    static constexpr bool SkewedApplies(std::ptrdiff_t N) {
        return N > 2 * Skew<K>(K::Chains - 1);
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
    template <int B>
    void StoreGroup(const Vec* acc, std::ptrdiff_t j0) const {
        // The pointer is read once: the stores might otherwise be taken to
        // change it.
        float* const out = y_ + j0;
#pragma GCC unroll 16
        for (int b = 0; b < B; ++b) V::Store(out + b * L, acc[b]);
    }

    // a / b for a ≥ 0 and b > 0, in 32 bits where a fits (a faster division).
    static std::ptrdiff_t Quotient(std::ptrdiff_t a, std::ptrdiff_t b) {
        if (a <= 0x7FFFFFFF) return static_cast<std::ptrdiff_t>(static_cast<uint32_t>(a) / static_cast<uint32_t>(b));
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
            case 1: if constexpr (B > 1) MixedStep<B, 1>(acc, hk, base); break;
            case 2: if constexpr (B > 2) MixedStep<B, 2>(acc, hk, base); break;
            case 3: if constexpr (B > 3) MixedStep<B, 3>(acc, hk, base); break;
            case 4: if constexpr (B > 4) MixedStep<B, 4>(acc, hk, base); break;
            case 5: if constexpr (B > 5) MixedStep<B, 5>(acc, hk, base); break;
            case 6: if constexpr (B > 6) MixedStep<B, 6>(acc, hk, base); break;
            default: if constexpr (B > 7) MixedStep<B, 7>(acc, hk, base); break;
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
    void ChainsStarting(Vec* acc, std::ptrdiff_t j0) const {
        if constexpr (first > 0) {
            for (std::ptrdiff_t t = -Skew<K>(first); t < -Skew<K>(first - 1); ++t) {
                ChainStep<K, first, K::Chains, Source::Block>(acc, j0, t);
            }
            ChainsStarting<K, first - 1>(acc, j0);
        }
    }

    // The steps after the last chain has run out of taps: chains 0 … last − 1
    // have a tap in [N − Skew(last), N − Skew(last − 1)).
    template <class K, int last>
    void ChainsEnding(Vec* acc, std::ptrdiff_t j0) const {
        if constexpr (last > 0) {
            ChainRange<K, 0, last>(acc, j0, N_ - Skew<K>(last), N_ - Skew<K>(last - 1));
            ChainsEnding<K, last - 1>(acc, j0);
        }
    }

    // Steps [tBegin, tEnd) of chains [first, end): block-only steps, then
    // those that straddle the seam, then history-only ones (t grows, so the
    // inputs move back in time).
    template <class K, int first, int end>
    void ChainRange(Vec* acc, std::ptrdiff_t j0, std::ptrdiff_t tBegin, std::ptrdiff_t tEnd) const {
        // Inputs of step t span j0 − t·CC … j0 − t·CC + Q·L − 1.
        constexpr std::ptrdiff_t CC = K::CC;
        const std::ptrdiff_t blockEnd = MaxIndex(tBegin, MinIndex(tEnd, j0 / CC + 1));
        const std::ptrdiff_t historyBegin =
            MaxIndex(blockEnd, MinIndex(tEnd, (j0 + K::Q * L + CC - 1) / CC));
        std::ptrdiff_t t = tBegin;
        for (; t < blockEnd; ++t) ChainStep<K, first, end, Source::Block>(acc, j0, t);
        for (; t < historyBegin; ++t) ChainStep<K, first, end, Source::Either>(acc, j0, t);
        for (; t < tEnd; ++t) ChainStep<K, first, end, Source::History>(acc, j0, t);
    }

    enum class Source { Block, History, Either };

    template <class K, int first, int end, Source source>
    void ChainStep(Vec* acc, std::ptrdiff_t j0, std::ptrdiff_t t) const {
        const std::ptrdiff_t o = j0 - t * K::CC;
        Vec v[K::Q];
#pragma GCC unroll 16
        for (int q = 0; q < K::Q; ++q) {
            const std::ptrdiff_t oq = o + q * L;
            v[q] = source == Source::Block     ? V::Load(x_ + oq)
                   : source == Source::History ? V::Load(historyEnd_ + oq)
                                               : LoadAt(oq);
        }
#pragma GCC unroll 16
        for (int c = first; c < end; ++c) {
            const Vec hk = V::Broadcast(h_ + t + Skew<K>(c));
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
    std::ptrdiff_t j0 = 0;
    const auto groups = [&](auto shape) __attribute__((always_inline)) {
        using K = decltype(shape);
        if constexpr (!V::BroadcastIsOneLoad) {
            return false;  // skewing trades input loads for broadcasts, which SSE2 lacks
        } else {
            if (!BlockConvolver<V>::template SkewedApplies<K>(N)) return false;
            for (; j0 + K::Vectors * L <= count; j0 += K::Vectors * L) {
                convolver.template SkewedGroup<K>(j0);
            }
            return true;
        }
    };
    bool skewed = false;
    switch (C) {
        case 1: skewed = groups(SkewShape<1, 2, 4>{}); break;
        case 2: skewed = groups(SkewShape<2, 2, 4>{}); break;
        case 3: skewed = groups(SkewShape<3, 3, 3>{}); break;
        case 4: skewed = groups(SkewShape<4, 2, 4>{}); break;
        case 6: skewed = groups(SkewShape<6, 3, 3>{}); break;
        case 8: skewed = groups(SkewShape<8, 2, 4>{}); break;
        default: break;
    }
    if (!skewed) {
        for (; j0 + width <= count; j0 += width) convolver.template Group<GroupVectors>(j0);
    }
    // A skewed group may be wider than a plain one.
    for (; count - j0 > width; j0 += width) convolver.template Group<GroupVectors>(j0);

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
