// Scoped floating-point mode for everything the library computes.
#pragma once

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#  include <xmmintrin.h>
#  define QUENZEL_FP_MODE_X86 1
#else
#  include <cfenv>
#endif

namespace quenzel {

// Hosts may run with flush-to-zero, denormals-are-zero, another rounding mode
// or unmasked exceptions; each would change our results or trap inside the
// library. The guard saves the caller's state, sets round-to-nearest with
// gradual underflow and every exception masked, and restores the caller's
// state (sticky flags included) on the way out.
class FloatingPointModeGuard {
public:
#if QUENZEL_FP_MODE_X86
    FloatingPointModeGuard() noexcept : savedMxcsr_(_mm_getcsr()) {
        __asm__ volatile("fnstcw %0" : "=m"(savedX87Control_));
        // All six exceptions masked, round to nearest, FTZ and DAZ off.
        _mm_setcsr(0x1F80u);
        // x87 (used by some maths libraries): all masked, nearest, 64-bit.
        const unsigned short x87Default = 0x037F;
        __asm__ volatile("fldcw %0" : : "m"(x87Default));
    }
    ~FloatingPointModeGuard() {
        __asm__ volatile("fldcw %0" : : "m"(savedX87Control_));
        _mm_setcsr(savedMxcsr_);
    }

private:
    unsigned int savedMxcsr_;
    unsigned short savedX87Control_ = 0;
#else
    FloatingPointModeGuard() noexcept {
        std::feholdexcept(&saved_);
        std::fesetround(FE_TONEAREST);
    }
    ~FloatingPointModeGuard() { std::fesetenv(&saved_); }

private:
    std::fenv_t saved_;
#endif

public:
    FloatingPointModeGuard(const FloatingPointModeGuard&) = delete;
    FloatingPointModeGuard& operator=(const FloatingPointModeGuard&) = delete;
};

}  // namespace quenzel
