// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// What both floating-point environment tests (tests/host_fp_environment_test
// on Linux, tests/windows/fp_environment_test under wine) run every call in:
// the hosts' modes, and designs of every window and response type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "quenzel.h"

namespace host {

struct HostMode {
    const char* name;
    std::uint16_t x87Control;
    std::uint16_t x87Raised;  // flags of masked x87 exceptions, raised before each call
    std::uint32_t mxcsr;
};

// All SSE exceptions unmasked in each; the x87 words are those of hosts
// that unmask the precision exception, or invalid, zero-divide and overflow.
inline constexpr HostMode HostModes[] = {
    {"x87 0x035F, SSE 0x0000", 0x035F, 0x0000, 0x0000},
    {"x87 0x1332 with inexact raised, SSE 0x0021 (invalid and inexact raised)", 0x1332, 0x0020,
     0x0021},
    {"x87 0x0372 with denormal and underflow raised, SSE 0xC061 (FTZ, DAZ, round up)", 0x0372,
     0x0012, 0xC061},
};

struct Design {
    const char* name;
    FilterParameters p;
};

inline constexpr Design Designs[] = {
    {"Hamming lowpass", {1, Lowpass, Hamming, 44100.0f, 3000.0f, 0.0f, 1.0f, 1000.0f}},
    {"Hann highpass", {2, Highpass, Hann, 48000.0f, 2000.0f, 0.0f, 1.0f, 1500.0f}},
    {"Blackman bandpass", {1, Bandpass, Blackman, 44100.0f, 500.0f, 5000.0f, 1.0f, 1200.0f}},
    {"rectangular bandstop", {1, Bandstop, Rectangular, 44100.0f, 1000.0f, 4000.0f, 1.0f, 900.0f}},
    {"Kaiser lowpass", {2, Lowpass, Kaiser, 96000.0f, 8000.0f, 0.0f, 2.0f, 2000.0f}},
};
inline constexpr std::size_t ImpulseFrames = 512;

// A unit impulse in channel 0, then silence, ImpulseFrames frames of p's channels.
inline std::vector<float> Impulse(const FilterParameters& p) {
    std::vector<float> block(ImpulseFrames * static_cast<std::size_t>(p.Channels), 0.0f);
    block[0] = 1.0f;
    return block;
}

}  // namespace host
