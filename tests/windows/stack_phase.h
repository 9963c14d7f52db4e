// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Calls at a chosen stack phase. Win64 promises 16-byte alignment at a call,
// so rsp modulo 32 is 0 or 16 there; code that spills 32-byte vectors with
// aligned moves faults at one of the two phases only. Calling every export
// at both makes such a fault show wherever the test runs.
#pragma once

#include <cstdint>

extern "C" {

// Calls fn(a, b) with rsp ≡ phase (mod 32) at the call instruction and
// returns its rax. phase is 0 or 16.
std::uintptr_t CallWithStackPhase(const void* fn, std::uintptr_t a, std::uintptr_t b,
                                  std::uintptr_t phase);

// Calls fn with four arguments at the given stack phase: args[i] goes into
// the i-th integer register and, as its low bits, into xmm<i>, where Win64
// passes a float argument in that position. Returns rax.
std::uintptr_t CallWithStackPhase4(const void* fn, const std::uintptr_t* args,
                                   std::uintptr_t phase);

// Returns rsp as it was at the call instruction that called it.
std::uintptr_t StackAtCall();

// A stand-in for a miscompiled ymm spill: one aligned 32-byte store to
// -40(%rsp), aligned only when called at phase 16. The store is the
// AlignedSpillInstruction, 6 bytes long.
std::uintptr_t AlignedSpillAtEntry();
extern const unsigned char AlignedSpillInstruction[];
inline constexpr std::uintptr_t AlignedSpillLength = 6;
}

inline constexpr std::uintptr_t StackPhases[] = {0, 16};
