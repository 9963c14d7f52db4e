// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The host library's load-time set: what it filters with, and what
// fnFiltersGetParameters reports, before a host sets one. The host library
// reads it here; everything else asks the engine (quenzel_default_parameters).
#pragma once

#include "quenzel.h"

namespace quenzel {

// A mono 3 kHz rectangular-window lowpass at 44.1 kHz, dF 2000 Hz, gain 1:
// 45 taps by the host's rule.
constexpr FilterParameters DefaultParameters() noexcept {
    FilterParameters p{};
    p.Channels = 1;
    p.FilterType = Lowpass;
    p.WindowType = Rectangular;
    p.Fs = 44100.0f;
    p.Fc1 = 3000.0f;
    p.Fc2 = 0.0f;
    p.Gain = 1.0f;
    p.dF = 2000.0f;
    return p;
}

}  // namespace quenzel
