// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "cpu/cpu_features.h"
#include "fft/fft_kernels.h"
#include "fft/fft_scalar.h"
#if defined(QUENZEL_X86_KERNELS)
#  include "fft/fft_avx2.h"
#  include "fft/fft_avx512.h"
#  include "fft/fft_sse2.h"
#endif
#if defined(QUENZEL_NEON_KERNELS)
#  include "fft/fft_neon.h"
#endif

namespace quenzel::fft {

namespace {

// Lists the FFT kernel sets compiled into this build, so callers can go through them all or take
// the widest one the CPU can run. Position is the ranking: selection keeps the last entry whose
// runsHere test passes, so entries must stay ordered from narrowest to widest.
constexpr FftKernels Paths[] = {
    {"scalar", cpu::Always, PassScalar, MultiplyAccumulateScalar, DirectHeadScalar},
#if defined(QUENZEL_X86_KERNELS)
    {"sse2", cpu::Always, PassSse2, MultiplyAccumulateSse2, DirectHeadSse2},
    {"avx2", cpu::HasAvx2, PassAvx2, MultiplyAccumulateAvx2, DirectHeadAvx2},
    {"avx512", cpu::HasAvx512, PassAvx512, MultiplyAccumulateAvx512, DirectHeadAvx512},
#endif
#if defined(QUENZEL_NEON_KERNELS)
    {"neon", cpu::HasNeon, PassNeon, MultiplyAccumulateNeon, DirectHeadNeon},
#endif
};

}  // namespace

std::span<const FftKernels> FftKernelPaths() {
    return Paths;
}

const FftKernels& SelectedFftKernels() {
    // The scalar entry is present in every build, so there is a result even if no vector path
    // runs.
    const FftKernels* widest = &Paths[0];
    for (const FftKernels& p : Paths)
        if (p.runsHere()) widest = &p;
    return *widest;
}

}  // namespace quenzel::fft
