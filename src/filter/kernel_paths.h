// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Every convolution kernel this build has, in one table, and the one place a
// kernel is chosen. Dispatch, tests, benchmarks and fuzzers all iterate over
// the same table.
#pragma once

#include <span>

#include "filter/convolve_kernel.h"

namespace quenzel {

enum class ConvolvePath { Reference, Sse2, Avx2, Avx512, Neon, WasmSimd };

struct KernelPath {
    ConvolvePath path;
    const char* name;  // "reference", "sse2", "avx2", "avx512", "neon", "wasm_simd"
    ConvolveKernel kernel;
    bool (*runsHere)();  // whether this CPU has the instructions
};

// The paths compiled into this build, narrowest first; some may not run here.
std::span<const KernelPath> KernelPaths();

// The kernel of one path, or nullptr where this CPU or build cannot run it.
ConvolveKernel ConvolveKernelFor(ConvolvePath path);

namespace detail {
// What SelectedConvolveKernel returns: the forced kernel if any, else the
// one chosen at load; nullptr before either.
extern ConvolveKernel selectedKernel;
ConvolveKernel DetectedKernel();
}  // namespace detail

// The kernel every filter uses: the widest one the CPU runs, chosen once per
// process, unless a path has been forced (below). Inline: every block reads it.
inline ConvolveKernel SelectedConvolveKernel() {
    const ConvolveKernel kernel = detail::selectedKernel;
    return kernel != nullptr ? kernel : detail::DetectedKernel();
}

// Detects the CPU and fixes the choice; the load-time initialisation calls it.
void ChooseConvolveKernel();

// For tests and benchmarks: makes SelectedConvolveKernel return the given
// path's kernel until ResetConvolvePath. Returns false, and changes nothing,
// where the path cannot run. Not for use while blocks are being filtered on
// another thread.
bool ForceConvolvePath(ConvolvePath path);
void ResetConvolvePath();

}  // namespace quenzel
