// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "fft/fft_kernels.h"
#include "fft/fft_scalar.h"
#if defined(QUENZEL_X86_KERNELS)
#  include "fft/fft_avx2.h"
#  include "fft/fft_sse2.h"
#endif

namespace quenzel::fft {

namespace {

bool Always() {
    return true;
}

#if defined(QUENZEL_X86_KERNELS)
bool CpuHasAvx2() {
    // Also confirms that the OS saves the ymm registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}
#endif

constexpr FftKernels Paths[] = {
    {"scalar", Always, PassScalar, MultiplyAccumulateScalar, DirectHeadScalar},
#if defined(QUENZEL_X86_KERNELS)
    {"sse2", Always, PassSse2, MultiplyAccumulateSse2, DirectHeadSse2},
    {"avx2", CpuHasAvx2, PassAvx2, MultiplyAccumulateAvx2, DirectHeadAvx2},
#endif
};

}  // namespace

std::span<const FftKernels> FftKernelPaths() {
    return Paths;
}

const FftKernels& SelectedFftKernels() {
    const FftKernels* widest = &Paths[0];
    for (const FftKernels& p : Paths)
        if (p.runsHere()) widest = &p;
    return *widest;
}

}  // namespace quenzel::fft
