// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Scoped floating-point mode for everything the library computes.
#pragma once

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#  include <xmmintrin.h>
#  define QUENZEL_FP_MODE_X86 1
#else
#  include <cfenv>
#  include <cstdint>
#endif

namespace quenzel {

// Hosts may run with flush-to-zero, denormals-are-zero, another rounding mode
// or unmasked exceptions; each would change our results or trap inside the
// library. A guard saves the caller's state, sets round-to-nearest with
// gradual underflow and every exception masked, and gives the caller back
// exactly its state, sticky flags included, on the way out.
#if QUENZEL_FP_MODE_X86

// MXCSR only: enough for code that does all its arithmetic in SSE/AVX
// registers, as the per-block path does.
class SseModeGuard {
public:
    // `keep` names mode bits taken from the caller instead (DenormalModeBits
    // for a plugin that respects its host's flush-to-zero).
    explicit SseModeGuard(unsigned keep = 0) noexcept : saved_(_mm_getcsr()) {
        // Only the mode bits matter to our results; leaving the flags alone
        // saves a write in the usual case of a host in the default mode.
        const unsigned mode = DefaultMode | (saved_ & keep);
        if ((saved_ & ~FlagBits) != mode) _mm_setcsr(mode);
    }
    // Exactly the mode another thread computes in (CurrentMode there): for a
    // pool's worker taking part in its caller's work.
    struct Adopt {
        unsigned mode;
    };
    explicit SseModeGuard(Adopt adopt) noexcept : saved_(_mm_getcsr()) {
        if ((saved_ & ~FlagBits) != adopt.mode) _mm_setcsr(adopt.mode);
    }
    ~SseModeGuard() {
        if (_mm_getcsr() != saved_) _mm_setcsr(saved_);
    }
    // This thread's mode bits, flags left out.
    static unsigned CurrentMode() noexcept { return _mm_getcsr() & ~FlagBits; }
    SseModeGuard(const SseModeGuard&) = delete;
    SseModeGuard& operator=(const SseModeGuard&) = delete;

    // Flush-to-zero and denormals-are-zero.
    static constexpr unsigned DenormalModeBits = 0x8040u;

private:
    // All six exceptions masked, round to nearest, FTZ and DAZ off.
    static constexpr unsigned DefaultMode = 0x1F80u;
    static constexpr unsigned FlagBits = 0x003Fu;
    unsigned saved_;
};

// MXCSR and the whole x87 environment, for code that calls the maths
// library, some of which computes on the x87 unit (mingw's sinf and cosf
// do). The status word comes back too: a flag we raised, returned to a host
// that has unmasked its exception, would trap at the host's next x87
// instruction.
class FloatingPointModeGuard {
public:
    FloatingPointModeGuard() noexcept {
        // fnstenv also masks every x87 exception; then round to nearest,
        // 64-bit precision.
        __asm__ volatile("fnstenv %0" : "=m"(savedX87_) : : "memory");
        const unsigned short x87Default = 0x037F;
        __asm__ volatile("fldcw %0" : : "m"(x87Default) : "memory");
    }
    ~FloatingPointModeGuard() { __asm__ volatile("fldenv %0" : : "m"(savedX87_) : "memory"); }
    FloatingPointModeGuard(const FloatingPointModeGuard&) = delete;
    FloatingPointModeGuard& operator=(const FloatingPointModeGuard&) = delete;

private:
    // Declared first: MXCSR is set before the x87 unit and restored after it.
    SseModeGuard sse_;
    // The 28-byte environment of fnstenv: control, status and tag words,
    // last instruction and operand pointers.
    struct X87Environment {
        unsigned char bytes[28];
    } savedX87_;
};

#else

class FloatingPointModeGuard {
public:
    // `keep` names mode bits taken from the caller instead (DenormalModeBits).
    explicit FloatingPointModeGuard(unsigned keep = 0) noexcept {
        std::feholdexcept(&saved_);
        std::fesetround(FE_TONEAREST);
#  if defined(__aarch64__)
        // The control bits fenv leaves alone: flush-to-zero (FZ, and FZ16
        // for half precision), default NaN and the alternative half format.
        uint64_t control = 0;
        __asm__ volatile("mrs %0, fpcr" : "=r"(control));
        const uint64_t mode = control & ~(ForeignModeBits & ~uint64_t{keep});
        if (mode != control) __asm__ volatile("msr fpcr, %0" : : "r"(mode));
#  else
        static_cast<void>(keep);
#  endif
    }
    // The x86 guard's interface: here every thread computes in the one mode
    // the library sets.
    struct Adopt {
        unsigned mode;
    };
    explicit FloatingPointModeGuard(Adopt) noexcept : FloatingPointModeGuard(0u) {}
    static unsigned CurrentMode() noexcept { return 0; }
    ~FloatingPointModeGuard() { std::fesetenv(&saved_); }
#  if defined(__aarch64__)
    // FPCR.FZ and FPCR.FZ16.
    static constexpr unsigned DenormalModeBits = (1u << 24) | (1u << 19);
#  else
    static constexpr unsigned DenormalModeBits = 0;
#  endif
    FloatingPointModeGuard(const FloatingPointModeGuard&) = delete;
    FloatingPointModeGuard& operator=(const FloatingPointModeGuard&) = delete;

private:
#  if defined(__aarch64__)
    // AHP (26), DN (25), FZ (24), FZ16 (19).
    static constexpr uint64_t ForeignModeBits = (1u << 26) | (1u << 25) | (1u << 24) | (1u << 19);
#  endif
    std::fenv_t saved_;
};

using SseModeGuard = FloatingPointModeGuard;

#endif

}  // namespace quenzel
