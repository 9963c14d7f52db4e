// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The vector routines of the real FFT and of partitioned convolution, one
// table entry per instruction set, as the direct form's kernels are. Every
// path computes each element with the same operations in the same order, so
// all paths give the same bits: the vector ones are only faster. Tests and
// benchmarks iterate the table; filters use the widest entry that runs.
#pragma once

#include <cstddef>
#include <span>

namespace quenzel::fft {

struct FftKernels {
    const char* name;  // "scalar", "sse2", "avx2", "avx512", "neon"
    bool (*runsHere)();

    // One radix-2 Stockham pass over n complex values in split form
    // (re[], im[]) from x to y: sub-transforms of length L, stride s = n / L.
    // For p < L/2 and q < s, with a = x[q + s·p] and b = x[q + s·(p + L/2)]:
    //   y[q + 2s·p] = a + b,   y[q + 2s·p + s] = (a − b)·w[p].
    // `w` is the pass's L/2 twiddles; `wide` holds them repeated s times
    // each (w[i / s] at i), only for passes where s is below the vector width.
    void (*pass)(const float* xr, const float* xi, float* yr, float* yi, std::size_t n,
                 std::size_t s, const float* wr, const float* wi, const float* wideR,
                 const float* wideI);

    // acc[k] += x[k]·h[k] for the n complex values in split form.
    void (*multiplyAccumulate)(float* accR, float* accI, const float* xr, const float* xi,
                               const float* hr, const float* hi, std::size_t n);

    // out[i] = Σ_{k < taps} reversed[k]·window[i + k] for i < count, summed
    // in the order of k: the direct form of a kernel's head.
    void (*directHead)(const float* window, const float* reversed, std::size_t taps, float* out,
                       std::size_t count);
};

// The widest lanes any entry uses: passes with a stride below it need the
// repeated twiddles.
inline constexpr std::size_t WidestLanes = 16;

// The entries this build has, narrowest first; some may not run here.
std::span<const FftKernels> FftKernelPaths();

// The widest entry that runs here (detected on each call: callers keep it).
const FftKernels& SelectedFftKernels();

}  // namespace quenzel::fft
