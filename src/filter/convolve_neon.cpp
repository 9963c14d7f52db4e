// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The AArch64 kernel: four lanes per vector, a separate fmul and fadd for
// every tap (vmulq_f32, vaddq_f32; -ffp-contract=off keeps the compiler from
// fusing them into fmla, and tests/check_no_fma.sh checks the result).
#include "filter/convolve_neon.h"

#include <arm_neon.h>

#include "filter/convolve_simd.h"

namespace quenzel {

namespace {

struct NeonVector {
    using Vec = float32x4_t;
    static constexpr std::ptrdiff_t Lanes = 4;
    static constexpr bool BroadcastIsOneLoad = true;  // ld1r
    static Vec Zero() { return vdupq_n_f32(0.0f); }
    static Vec Load(const float* p) { return vld1q_f32(p); }
    static Vec Broadcast(const float* p) { return vld1q_dup_f32(p); }
    static Vec Mul(Vec a, Vec b) { return vmulq_f32(a, b); }
    static Vec Add(Vec a, Vec b) { return vaddq_f32(a, b); }
    static Vec InRegister(Vec v) {
        __asm__("" : "+w"(v));
        return v;
    }
    static void Store(float* p, Vec v) { vst1q_f32(p, v); }
};

}  // namespace

void ConvolveNeon(const float* h, int32_t N, int32_t C, const float* history, const float* x,
                  std::size_t S, float* y) {
    ConvolveBlock<NeonVector>(h, N, C, history, x, S, y);
}

}  // namespace quenzel
