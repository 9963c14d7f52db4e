// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The AVX-512 FFT routines' vector operations (see fft_kernels_impl.h), in
// the compiler's generic sixteen-float vectors: one zmm instruction each
// with -mavx512f, two ymm ones built for AVX2, so that the tests can run
// this path's own code on CPUs without AVX-512. Internal linkage.
#pragma once

#include <cstddef>
#include <utility>

namespace quenzel::fft {
namespace {

struct Avx512Ops {
    typedef float V __attribute__((vector_size(64)));
    typedef float Unaligned __attribute__((vector_size(64), aligned(4), may_alias));
    static constexpr std::size_t W = 16;
    static V Load(const float* p) { return *reinterpret_cast<const Unaligned*>(p); }
    static void Store(float* p, V v) { *reinterpret_cast<Unaligned*>(p) = v; }
    static V Set1(float v) { return V{v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v}; }
    static V Add(V a, V b) { return a + b; }
    static V Sub(V a, V b) { return a - b; }
    static V Mul(V a, V b) { return a * b; }

    // Lane i of the merge of t (indices 0 … 15) and u (16 … 31) in blocks
    // of s: block i / s comes from t when even, from u when odd.
    static constexpr int MergeLane(int s, int i) {
        return (i / s) % 2 * 16 + i / s / 2 * s + i % s;
    }
    // __builtin_shufflevector (GCC 12 and clang alike) takes its lanes as
    // constant arguments, one each.
    template <int s, int o, std::size_t... i>
    static V Merge(V t, V u, std::index_sequence<i...>) {
        return __builtin_shufflevector(t, u, MergeLane(s, o + static_cast<int>(i))...);
    }
    template <int s>
    static void MergeBlocks(V t, V u, V& lo, V& hi) {
        lo = Merge<s, 0>(t, u, std::make_index_sequence<W>());
        hi = Merge<s, 16>(t, u, std::make_index_sequence<W>());
    }
    static void Interleave(std::size_t s, V t, V u, V& lo, V& hi) {
        switch (s) {
        case 1: MergeBlocks<1>(t, u, lo, hi); break;
        case 2: MergeBlocks<2>(t, u, lo, hi); break;
        case 4: MergeBlocks<4>(t, u, lo, hi); break;
        default: MergeBlocks<8>(t, u, lo, hi); break;  // s == 8
        }
    }
};

}  // namespace
}  // namespace quenzel::fft
