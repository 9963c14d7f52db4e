// Block convolution kernels: one signature, several implementations.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quenzel {

// y[j] = sum over k = 0 … N-1, in increasing k, of h[k] · x[j - k·C], one
// float accumulator starting at +0.0f, each product and sum rounded to float.
// x[m] for m < 0 is history[N·C + m]: the history holds the N·C input samples
// just before the block, oldest first. Reads history[C … N·C-1] and x[0 … S-1],
// writes y[0 … S-1]; y must not alias x or history.
using ConvolveKernel = void (*)(const float* h, int32_t N, int32_t C,
                                const float* history, const float* x,
                                std::size_t S, float* y);

// The plain scalar loop. Every faster kernel must match it bit for bit.
void ConvolveReference(const float* h, int32_t N, int32_t C,
                       const float* history, const float* x, std::size_t S,
                       float* y);

// The kernel fnApplyFilterCallback uses: the widest one the CPU supports,
// chosen once per process, unless a path has been forced (below).
ConvolveKernel SelectedConvolveKernel();

// Detects the CPU and fixes the choice; the load-time initialisation calls it.
void ChooseConvolveKernel();

// The vector kernels. Each may only run where its instruction set is
// present; ConvolveKernelFor checks that.
void ConvolveSse2(const float* h, int32_t N, int32_t C, const float* history,
                  const float* x, std::size_t S, float* y);
void ConvolveAvx2(const float* h, int32_t N, int32_t C, const float* history,
                  const float* x, std::size_t S, float* y);

enum class ConvolvePath { Reference, Sse2, Avx2 };

// The kernel of one path, or nullptr where this CPU or build cannot run it.
ConvolveKernel ConvolveKernelFor(ConvolvePath path);

// For tests and benchmarks: makes SelectedConvolveKernel return the given
// path's kernel until ResetConvolvePath. Returns false, and changes nothing,
// where the path cannot run. Not for use while blocks are being filtered on
// another thread.
bool ForceConvolvePath(ConvolvePath path);
void ResetConvolvePath();

}  // namespace quenzel
