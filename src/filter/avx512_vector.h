// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The AVX-512 kernel's vector: sixteen floats in the compiler's generic
// vectors. Built with -mavx512f, each operation is one zmm instruction;
// built for AVX2, the compiler splits each into two ymm ones with the same
// result, which lets the tests run this kernel's own code on CPUs without
// AVX-512. Internal linkage, as convolve_simd.h requires.
#pragma once

#include <cstddef>

namespace quenzel {
namespace {

struct Avx512Vector {
    typedef float Vec __attribute__((vector_size(64)));
    typedef float Unaligned __attribute__((vector_size(64), aligned(4), may_alias));
    static constexpr std::ptrdiff_t Lanes = 16;
    static constexpr bool BroadcastIsOneLoad = true;
    static Vec Zero() { return Vec{}; }
    static Vec Load(const float* p) { return *reinterpret_cast<const Unaligned*>(p); }
    static Vec Broadcast(const float* p) {
        const float v = *p;
        return Vec{v, v, v, v, v, v, v, v, v, v, v, v, v, v, v, v};
    }
    static Vec Mul(Vec a, Vec b) { return a * b; }
    static Vec Add(Vec a, Vec b) { return a + b; }
    static Vec InRegister(Vec v) {
#if defined(__AVX512F__)
        __asm__("" : "+v"(v));
#endif
        return v;
    }
    static void Store(float* p, Vec v) {
        *reinterpret_cast<Unaligned*>(p) = v;
    }
};

}  // namespace
}  // namespace quenzel
