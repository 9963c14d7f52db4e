// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Flush-to-zero and denormals-are-zero for a scope, whatever the host's
// mode, and the host's mode back after it: subnormal input, taps or sums
// would otherwise cost up to a hundred times a normal block. Only values
// below 2^-126 (about -759 dBFS) are read or written as zero.
#pragma once

#include <cstdint>

#if defined(__SSE__) || defined(_M_X64)
#  include <xmmintrin.h>
#endif

namespace quenzel::plugin {

class DenormalFlush {
public:
#if defined(__SSE__) || defined(_M_X64)
    DenormalFlush() noexcept : saved_(_mm_getcsr()) {
        _mm_setcsr(saved_ | FlushBits);
    }
    ~DenormalFlush() {
        _mm_setcsr(saved_);
    }

private:
    static constexpr unsigned FlushBits = 0x8040u;  // FTZ, DAZ
    unsigned saved_;
#elif defined(__aarch64__)
    DenormalFlush() noexcept : saved_(__builtin_aarch64_get_fpcr64()) {
        __builtin_aarch64_set_fpcr64(saved_ | FlushBit);
    }
    ~DenormalFlush() {
        __builtin_aarch64_set_fpcr64(saved_);
    }

private:
    static constexpr uint64_t FlushBit = uint64_t{1} << 24;  // FPCR.FZ
    uint64_t saved_;
#endif
public:
    DenormalFlush(const DenormalFlush&) = delete;
    DenormalFlush& operator=(const DenormalFlush&) = delete;
};

}  // namespace quenzel::plugin
