// Every convolution kernel this build has, in one table, and the one place a
// kernel is chosen. Dispatch, tests, benchmarks and fuzzers all iterate over
// the same table.
#pragma once

#include <span>

#include "filter/convolve_kernel.h"

namespace quenzel {

enum class ConvolvePath { Reference, Sse2, Avx2, WasmSimd };

struct KernelPath {
    ConvolvePath path;
    const char* name;  // "reference", "sse2", "avx2", "wasm_simd"
    ConvolveKernel kernel;
    bool (*runsHere)();  // whether this CPU has the instructions
};

// The paths compiled into this build, narrowest first; some may not run here.
std::span<const KernelPath> KernelPaths();

// The kernel of one path, or nullptr where this CPU or build cannot run it.
ConvolveKernel ConvolveKernelFor(ConvolvePath path);

// The kernel every filter uses: the widest one the CPU runs, chosen once per
// process, unless a path has been forced (below).
ConvolveKernel SelectedConvolveKernel();

// Detects the CPU and fixes the choice; the load-time initialisation calls it.
void ChooseConvolveKernel();

// For tests and benchmarks: makes SelectedConvolveKernel return the given
// path's kernel until ResetConvolvePath. Returns false, and changes nothing,
// where the path cannot run. Not for use while blocks are being filtered on
// another thread.
bool ForceConvolvePath(ConvolvePath path);
void ResetConvolvePath();

}  // namespace quenzel
