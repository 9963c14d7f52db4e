// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "filter/kernel_paths.h"

#include "cpu/cpu_features.h"
#include "filter/convolve_reference.h"
#if defined(QUENZEL_X86_KERNELS)
#  include "filter/convolve_avx2.h"
#  include "filter/convolve_avx512.h"
#  include "filter/convolve_sse2.h"
#endif
#if defined(QUENZEL_NEON_KERNELS)
#  include "filter/convolve_neon.h"
#endif
#if defined(__wasm_simd128__)
#  include "filter/convolve_wasm_simd.h"
#endif

namespace quenzel {

namespace {

constexpr KernelPath Paths[] = {
    {ConvolvePath::Reference, "reference", ConvolveReference, cpu::Always},
#if defined(QUENZEL_X86_KERNELS)
    {ConvolvePath::Sse2, "sse2", ConvolveSse2, cpu::Always},
    {ConvolvePath::Avx2, "avx2", ConvolveAvx2, cpu::HasAvx2},
    {ConvolvePath::Avx512, "avx512", ConvolveAvx512, cpu::HasAvx512},
#endif
#if defined(QUENZEL_NEON_KERNELS)
    {ConvolvePath::Neon, "neon", ConvolveNeon, cpu::HasNeon},
#endif
#if defined(__wasm_simd128__)
    // A module built with SIMD only instantiates where the engine has it.
    {ConvolvePath::WasmSimd, "wasm_simd", ConvolveWasmSimd, cpu::Always},
#endif
};

// The widest path that runs here: the table is ordered narrowest first.
ConvolveKernel DetectKernel() {
    ConvolveKernel widest = ConvolveReference;
    for (const KernelPath& p : Paths)
        if (p.runsHere()) widest = p.kernel;
    return widest;
}

// Set once at load (ChooseConvolveKernel), so no block pays for detection
// or for the guard of a function-local static.
ConvolveKernel detectedKernel = nullptr;

}  // namespace

namespace detail {
ConvolveKernel selectedKernel = nullptr;

// Before the load-time choice (unit tests that link the objects directly):
// detect on every call, writing nothing that threads could race on.
ConvolveKernel DetectedKernel() {
    return detectedKernel != nullptr ? detectedKernel : DetectKernel();
}
}  // namespace detail

std::span<const KernelPath> KernelPaths() {
    return Paths;
}

ConvolveKernel ConvolveKernelFor(ConvolvePath path) {
    for (const KernelPath& p : Paths)
        if (p.path == path) return p.runsHere() ? p.kernel : nullptr;
    return nullptr;
}

void ChooseConvolveKernel() {
    detectedKernel = DetectKernel();
    detail::selectedKernel = detectedKernel;
}

bool ForceConvolvePath(ConvolvePath path) {
    const ConvolveKernel kernel = ConvolveKernelFor(path);
    if (kernel == nullptr) return false;
    detail::selectedKernel = kernel;
    return true;
}

void ResetConvolvePath() {
    detail::selectedKernel = detectedKernel;
}

}  // namespace quenzel
