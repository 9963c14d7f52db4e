// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "cpu/cpu_features.h"

#include <atomic>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#  include <cpuid.h>
#endif

namespace quenzel::cpu {

namespace {

struct Features {
    bool sse2 = false;
    bool avx2 = false;
    bool avx512 = false;
    bool neon = false;
};

#if defined(__x86_64__) || defined(__i386__)
// The state components the OS saves on a context switch (XCR0). xgetbv by
// hand: the intrinsic needs -mxsave, which this baseline object must not have.
uint64_t SavedStates() {
    uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (uint64_t{high} << 32) | low;
}

Features Read() {
    Features f;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) return f;
    f.sse2 = (d & bit_SSE2) != 0;
    const bool osSaves = (c & bit_OSXSAVE) != 0 && (c & bit_AVX) != 0;
    if (!osSaves || __get_cpuid_max(0, nullptr) < 7) return f;
    const uint64_t saved = SavedStates();
    constexpr uint64_t xmmYmm = 0x06;     // bits 1-2: SSE and AVX state
    constexpr uint64_t opmaskZmm = 0xE0;  // bits 5-7: k0-k7, zmm0-15 upper halves, zmm16-31
    __cpuid_count(7, 0, a, b, c, d);
    f.avx2 = (saved & xmmYmm) == xmmYmm && (b & bit_AVX2) != 0;
    f.avx512 = f.avx2 && (saved & opmaskZmm) == opmaskZmm && (b & bit_AVX512F) != 0;
    return f;
}
#elif defined(__aarch64__)
Features Read() {
    Features f;
    f.neon = true;  // Advanced SIMD is part of every AArch64 CPU
    return f;
}
#else
Features Read() {
    return {};
}
#endif

// Read on first use. Threads that race there read the same CPU and store the
// same bits, so nothing needs a guard (a function-local static's guard would
// bring the C++ runtime's exception machinery into the Windows DLLs).
constexpr unsigned ReadBit = 1u << 0, Sse2Bit = 1u << 1, Avx2Bit = 1u << 2, Avx512Bit = 1u << 3,
                   NeonBit = 1u << 4;
std::atomic<unsigned> detectedBits{0};

unsigned Detected() {
    unsigned bits = detectedBits.load(std::memory_order_relaxed);
    if (bits == 0) {
        const Features f = Read();
        bits = ReadBit | (f.sse2 ? Sse2Bit : 0u) | (f.avx2 ? Avx2Bit : 0u) |
               (f.avx512 ? Avx512Bit : 0u) | (f.neon ? NeonBit : 0u);
        detectedBits.store(bits, std::memory_order_relaxed);
    }
    return bits;
}

}  // namespace

bool HasSse2() {
    return (Detected() & Sse2Bit) != 0;
}
bool HasAvx2() {
    return (Detected() & Avx2Bit) != 0;
}
bool HasAvx512() {
    return (Detected() & Avx512Bit) != 0;
}
bool HasNeon() {
    return (Detected() & NeonBit) != 0;
}
bool Always() {
    return true;
}

}  // namespace quenzel::cpu
