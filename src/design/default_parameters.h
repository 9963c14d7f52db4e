// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The host library's load-time set: what it filters with, and what
// fnFiltersGetParameters reports, before a host sets one. The host library
// reads it here; everything else asks the engine (quenzel_default_parameters).
#pragma once

#include "quenzel.h"
#include "quenzel_engine.h"

namespace quenzel {

// The public header's QUENZEL_DEFAULT_* (45 taps by the host's rule).
constexpr FilterParameters DefaultParameters() noexcept {
    FilterParameters p{};
    p.Channels = QUENZEL_DEFAULT_CHANNELS;
    p.FilterType = QUENZEL_DEFAULT_TYPE;
    p.WindowType = QUENZEL_DEFAULT_WINDOW;
    p.Fs = QUENZEL_DEFAULT_FS;
    p.Fc1 = QUENZEL_DEFAULT_FC1;
    p.Fc2 = QUENZEL_DEFAULT_FC2;
    p.Gain = QUENZEL_DEFAULT_GAIN;
    p.dF = QUENZEL_DEFAULT_DF;
    return p;
}
static_assert(DefaultParameters().FilterType == Lowpass &&
                  DefaultParameters().WindowType == Rectangular,
              "the header's default codes name what its comment says");

}  // namespace quenzel
