// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The controls a plugin host sets, as the host hands them over (floats),
// and the parameter set they make at the host's rate and the plugin's
// channel count.
#pragma once

#include <cstdint>
#include <cstring>

#include "quenzel.h"
#include "quenzel_engine.h"

namespace quenzel::plugin {

struct FilterControls {
    float type;     // a FilterType, as a float
    float window;   // a WindowType, as a float
    float fc1;      // Hz
    float fc2;      // Hz, band types only
    float df;       // transition width, Hz
    float gain;     // linear; 0 is silence
    float phase;    // 0 linear, 1 minimum
    float enabled;  // 0: the input, delayed by the filter's latency
    float method;   // 0 exact (the direct form), 1 fast (partitioned FFT convolution)

    // Bit for bit, so that a NaN the host sends twice is no change.
    bool SameAs(const FilterControls& other) const noexcept {
        return std::memcmp(this, &other, sizeof other) == 0;
    }
};

inline constexpr uint32_t ControlCount = sizeof(FilterControls) / sizeof(float);

// The library's load-time set, with an upper corner that makes a valid band
// as soon as a band type is chosen; linear phase, enabled, exact.
inline constexpr FilterControls DefaultControls{QUENZEL_DEFAULT_TYPE,
                                                QUENZEL_DEFAULT_WINDOW,
                                                QUENZEL_DEFAULT_FC1,
                                                2.0f * QUENZEL_DEFAULT_FC1,
                                                QUENZEL_DEFAULT_DF,
                                                QUENZEL_DEFAULT_GAIN,
                                                0.0f,
                                                1.0f,
                                                0.0f};

// The controls a host's port buffers hold, in FilterControls' order; an
// unconnected port reads as its default.
inline FilterControls ReadControls(const float* const (&ports)[ControlCount]) noexcept {
    float defaults[ControlCount];
    std::memcpy(defaults, &DefaultControls, sizeof defaults);
    float v[ControlCount];
    for (uint32_t i = 0; i < ControlCount; ++i)
        v[i] = ports[i] != nullptr ? *ports[i] : defaults[i];
    FilterControls c;
    std::memcpy(&c, v, sizeof c);
    return c;
}

// An enumeration control as the code it names: the nearest integer, or -1
// (which every check rejects) for a value no code is near.
inline int32_t EnumerationCode(float value) noexcept {
    if (!(value > -0.5f && value < 1024.0f)) return -1;
    return static_cast<int32_t>(value + 0.5f);
}

inline FilterParameters ToParameters(const FilterControls& c, int32_t channels,
                                     float sampleRate) noexcept {
    FilterParameters p{};
    p.Channels = channels;
    p.FilterType = EnumerationCode(c.type);
    p.WindowType = EnumerationCode(c.window);
    p.Fs = sampleRate;
    p.Fc1 = c.fc1;
    p.Fc2 = c.fc2;
    p.Gain = c.gain;
    p.dF = c.df;
    return p;
}

}  // namespace quenzel::plugin
