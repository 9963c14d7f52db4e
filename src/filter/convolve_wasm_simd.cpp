// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The WebAssembly SIMD kernel: four lanes per vector, in any engine that
// validates a SIMD module. Multiply and add are separate instructions, each
// rounded by itself (relaxed SIMD, whose madd may fuse, is never used).
#include "filter/convolve_wasm_simd.h"

#include <wasm_simd128.h>

#include "filter/convolve_simd.h"

namespace quenzel {

namespace {

struct WasmSimdVector {
    using Vec = v128_t;
    static constexpr std::ptrdiff_t Lanes = 4;
    // v128.load32_splat is one load, like AVX2's broadcast.
    static constexpr bool BroadcastIsOneLoad = true;
    static Vec Zero() { return wasm_f32x4_const_splat(0.0f); }
    static Vec Load(const float* p) { return wasm_v128_load(p); }
    static Vec Broadcast(const float* p) { return wasm_v128_load32_splat(p); }
    static Vec Mul(Vec a, Vec b) { return wasm_f32x4_mul(a, b); }
    static Vec Add(Vec a, Vec b) { return wasm_f32x4_add(a, b); }
    static Vec InRegister(Vec v) { return v; }
    static void Store(float* p, Vec v) { wasm_v128_store(p, v); }
};

}  // namespace

void ConvolveWasmSimd(const float* h, int32_t N, int32_t C, const float* history, const float* x,
                      std::size_t S, float* y) {
    ConvolveBlock<WasmSimdVector>(h, N, C, history, x, S, y);
}

}  // namespace quenzel
