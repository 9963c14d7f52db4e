// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What the CPU and the OS let the kernels use, asked once per process. Every
// path table (direct form, FFT) takes its runsHere tests from here, so that
// one reading of the CPU decides every choice.
#pragma once

namespace quenzel::cpu {

// x86-64: SSE2 is in every CPU. AVX2 needs the OS to save the ymm state, and
// AVX-512F the zmm and mask state as well (XCR0). AArch64: Advanced SIMD is
// in every CPU. Each is false on the other architectures.
bool HasSse2();
bool HasAvx2();
bool HasAvx512();
bool HasNeon();

// Always true: the plain loops.
bool Always();

}  // namespace quenzel::cpu
