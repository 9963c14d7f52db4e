// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The core's floating-point limit for a direct-form FIR without FMA: a
// tap-output is one multiply and one add in one lane, so the limit is the
// rate of independent multiplies and adds side by side, in tap-outputs per
// nanosecond. A step is as many multiplies, into registers nothing reads,
// as adds on separate chains, enough chains to cover the add latency on two
// ports; no loads, no FMA. VEX forms at every width, so that no multiply
// waits on its own destination: 128 and 256 bits need AVX, 512 AVX-512F.
// The steps run as 20 turns of a loop of 50, which stays in the decoded-op
// cache: 1000 steps written out would be decoded anew each time and measure
// the decoders instead.
#pragma once

#include <chrono>
#include <cstdint>

#if defined(__x86_64__)

namespace quenzel::bench {

#  define QUENZEL_MUL(w, d) "vmulps %%" w "30, %%" w "31, %%" w d "\n\t"
#  define QUENZEL_ADD(w, a) "vaddps %%" w "29, %%" w a ", %%" w a "\n\t"
// Eight chains; multiplies from registers 14 and 15, adds from 13 (16 registers) ...
#  define QUENZEL_MUL16(w, d) "vmulps %%" w "14, %%" w "15, %%" w d "\n\t"
#  define QUENZEL_ADD16(w, a) "vaddps %%" w "13, %%" w a ", %%" w a "\n\t"
#  define QUENZEL_STEPS_16(w)                                                                    \
    "vxorps %%xmm15, %%xmm15, %%xmm15\n\tvxorps %%xmm14, %%xmm14, %%xmm14\n\t"                   \
    "vxorps %%xmm13, %%xmm13, %%xmm13\n\t"                                                       \
    "vxorps %%xmm0, %%xmm0, %%xmm0\n\tvxorps %%xmm1, %%xmm1, %%xmm1\n\t"                         \
    "vxorps %%xmm2, %%xmm2, %%xmm2\n\tvxorps %%xmm3, %%xmm3, %%xmm3\n\t"                         \
    "vxorps %%xmm4, %%xmm4, %%xmm4\n\tvxorps %%xmm5, %%xmm5, %%xmm5\n\t"                         \
    "vxorps %%xmm6, %%xmm6, %%xmm6\n\tvxorps %%xmm7, %%xmm7, %%xmm7\n\t"                         \
    "mov $20, %%eax\n\t1:\n\t.rept 50\n\t" QUENZEL_MUL16(w, "8") QUENZEL_ADD16(w, "0")           \
        QUENZEL_MUL16(w, "9") QUENZEL_ADD16(w, "1") QUENZEL_MUL16(w, "10") QUENZEL_ADD16(w, "2") \
            QUENZEL_MUL16(w, "11") QUENZEL_ADD16(w, "3") QUENZEL_MUL16(w, "8")                   \
                QUENZEL_ADD16(w, "4") QUENZEL_MUL16(w, "9") QUENZEL_ADD16(w, "5")                \
                    QUENZEL_MUL16(w, "10") QUENZEL_ADD16(w, "6") QUENZEL_MUL16(w, "11")          \
                        QUENZEL_ADD16(w, "7") ".endr\n\tdec %%eax\n\tjnz 1b"

// 8000 tap-outputs per lane: 1000 steps of 8 multiplies and 8 adds.
inline void FpSteps128() {
    __asm__ volatile(QUENZEL_STEPS_16("xmm")::
                         : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8",
                           "xmm9", "xmm10", "xmm11", "xmm13", "xmm14", "xmm15", "eax", "cc");
}
inline void FpSteps256() {
    __asm__ volatile(QUENZEL_STEPS_16("ymm") "\n\tvzeroupper" ::
                         : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8",
                           "xmm9", "xmm10", "xmm11", "xmm13", "xmm14", "xmm15", "eax", "cc");
}
// ... sixteen chains on zmm0-15 (32 registers, a longer add latency to
// cover), multiplies from zmm30 and zmm31 into zmm16-23, adds from zmm29:
// 1000 steps of 16 and 16.
__attribute__((target("avx512f"))) inline void FpSteps512() {
    __asm__ volatile(
        "vpxord %%zmm31, %%zmm31, %%zmm31\n\tvpxord %%zmm30, %%zmm30, %%zmm30\n\t"
        "vpxord %%zmm29, %%zmm29, %%zmm29\n\t"
        "vmovaps %%zmm31, %%zmm0\n\tvmovaps %%zmm31, %%zmm1\n\tvmovaps %%zmm31, %%zmm2\n\t"
        "vmovaps %%zmm31, %%zmm3\n\tvmovaps %%zmm31, %%zmm4\n\tvmovaps %%zmm31, %%zmm5\n\t"
        "vmovaps %%zmm31, %%zmm6\n\tvmovaps %%zmm31, %%zmm7\n\tvmovaps %%zmm31, %%zmm8\n\t"
        "vmovaps %%zmm31, %%zmm9\n\tvmovaps %%zmm31, %%zmm10\n\tvmovaps %%zmm31, %%zmm11\n\t"
        "vmovaps %%zmm31, %%zmm12\n\tvmovaps %%zmm31, %%zmm13\n\tvmovaps %%zmm31, %%zmm14\n\t"
        "vmovaps %%zmm31, %%zmm15\n\t"
        "mov $20, %%eax\n\t1:\n\t.rept 50\n\t" QUENZEL_MUL("zmm", "16") QUENZEL_ADD("zmm", "0") QUENZEL_MUL("zmm", "17")
            QUENZEL_ADD("zmm", "1") QUENZEL_MUL("zmm", "18") QUENZEL_ADD("zmm", "2") QUENZEL_MUL(
                "zmm", "19") QUENZEL_ADD("zmm", "3") QUENZEL_MUL("zmm", "20") QUENZEL_ADD("zmm", "4")
                QUENZEL_MUL("zmm", "21") QUENZEL_ADD("zmm", "5") QUENZEL_MUL("zmm", "22") QUENZEL_ADD(
                    "zmm", "6") QUENZEL_MUL("zmm", "23") QUENZEL_ADD("zmm", "7")
                    QUENZEL_MUL("zmm", "16") QUENZEL_ADD("zmm", "8") QUENZEL_MUL("zmm", "17")
                        QUENZEL_ADD("zmm", "9") QUENZEL_MUL("zmm", "18") QUENZEL_ADD("zmm", "10")
                            QUENZEL_MUL("zmm", "19") QUENZEL_ADD("zmm", "11") QUENZEL_MUL("zmm", "20")
                                QUENZEL_ADD("zmm", "12") QUENZEL_MUL("zmm", "21") QUENZEL_ADD(
                                    "zmm", "13") QUENZEL_MUL("zmm", "22") QUENZEL_ADD("zmm", "14")
                                    QUENZEL_MUL("zmm", "23") QUENZEL_ADD("zmm", "15") ".endr\n\tdec %%eax\n\tjnz 1b\n\t"
        "vzeroupper" ::: "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8",
        "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "xmm16", "xmm17", "xmm18",
        "xmm19", "xmm20", "xmm21", "xmm22", "xmm23", "xmm29", "xmm30", "xmm31", "eax", "cc");
}

#  undef QUENZEL_MUL
#  undef QUENZEL_ADD
#  undef QUENZEL_MUL16
#  undef QUENZEL_ADD16
#  undef QUENZEL_STEPS_16

// Tap-outputs per nanosecond of `steps` (8000 tap-outputs per lane a call)
// at `lanes` lanes: the best of a few runs of about 2 ms each.
inline double FpLimitPerNs(void (*steps)(), int lanes) {
    constexpr int calls = 200;
    double best = 0.0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < calls; ++i) steps();
        const double ns =
            std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start)
                .count();
        const double taps = 8000.0 * calls * lanes;
        if (taps / ns > best) best = taps / ns;
    }
    return best;
}

}  // namespace quenzel::bench

#endif
