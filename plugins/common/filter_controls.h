// The six controls a plugin host sets, as the host hands them over (floats),
// and the parameter set they make at the host's rate and the plugin's
// channel count.
#pragma once

#include <cstdint>
#include <cstring>

#include "quenzel.h"

namespace quenzel::plugin {

struct FilterControls {
    float type;    // a FilterType, as a float
    float window;  // a WindowType, as a float
    float fc1;     // Hz
    float fc2;     // Hz, band types only
    float df;      // transition width, Hz
    float gain;    // linear

    // Bit for bit, so that a NaN the host sends twice is no change.
    bool SameAs(const FilterControls& other) const noexcept {
        return std::memcmp(this, &other, sizeof other) == 0;
    }
};

// The controls in the order of the plugins' ports.
inline constexpr uint32_t ControlCount = 6;

inline constexpr FilterControls ControlsFrom(const float (&v)[ControlCount]) noexcept {
    return FilterControls{v[0], v[1], v[2], v[3], v[4], v[5]};
}

// The library's load-time set, in port order.
inline constexpr float DefaultValues[ControlCount] = {0.0f, 3.0f, 3000.0f, 0.0f, 2000.0f, 1.0f};
inline constexpr FilterControls DefaultControls = ControlsFrom(DefaultValues);

// The controls a host's port buffers hold; an unconnected port reads as
// its default.
inline FilterControls ReadControls(const float* const (&ports)[ControlCount]) noexcept {
    float v[ControlCount];
    for (uint32_t i = 0; i < ControlCount; ++i)
        v[i] = ports[i] != nullptr ? *ports[i] : DefaultValues[i];
    return ControlsFrom(v);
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
