// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// Every control of the plugins, once: symbol, name, unit, range, default and
// place. The LV2 Turtle is generated from it, the LADSPA descriptors are
// filled from it, and the CLAP and VST3 parameters are it. The order is the
// LV2 port order after the audio ports (and, without valid and enabled, the
// LADSPA order): saved sessions and automation name ports by these symbols
// and indices, so entries are only ever appended.
//
// Frequencies are absolute Hz, the same range and default at every sample
// rate (no lv2:sampleRate, no LADSPA_HINT_SAMPLE_RATE: hosts scale such
// defaults differently). Every value in range is one the library accepts at
// every rate from 44.1 to 192 kHz.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/filter_controls.h"
#include "quenzel_engine.h"

namespace quenzel::plugin {

enum class PortDirection { Input, Output };
enum class Unit { None, Hz, Coefficient, Frames };
enum class PortGroup { None, Shape, Frequencies };
// Where the labels of an enumeration's codes come from.
enum class Labels { None, FilterType, Window, Phase, Method };
// What a host makes of the port beyond its value.
enum class Role { Plain, Latency, Valid, Enabled };
// The defaults LADSPA can express (LADSPA_HINT_DEFAULT_*).
enum class LadspaDefault { None, Minimum, Low, Middle, High, Maximum, Zero, One, Hundred };

struct ControlPort {
    const char* symbol;   // LV2 symbol, LADSPA port name
    const char* name;     // as LV2, CLAP and VST3 hosts show it
    const char* comment;  // nullptr: none
    PortDirection direction;
    Role role;
    PortGroup group;
    Unit unit;
    Labels labels;
    bool integer;
    bool toggled;
    bool logarithmic;
    float minimum;
    float maximum;
    float defaultValue;  // inputs only
    int32_t slot;        // FilterControls' index of an input; -1 for an output
    bool ladspa;         // a LADSPA port too
    LadspaDefault ladspaDefault;
};

// The frequency range: a 20 Hz corner and a 20 Hz transition (the library's
// narrowest) at every rate, and an upper end below Nyquist at 44.1 kHz.
inline constexpr float LowestFrequency = QUENZEL_MIN_DF;
inline constexpr float HighestFrequency = 20000.0f;

inline constexpr ControlPort ControlPorts[] = {
    {"type", "Type", nullptr, PortDirection::Input, Role::Plain, PortGroup::Shape, Unit::None,
     Labels::FilterType, true, false, false, 0.0f, QUENZEL_TYPE_COUNT - 1, DefaultControls.type, 0,
     true, LadspaDefault::Zero},
    {"window", "Window", nullptr, PortDirection::Input, Role::Plain, PortGroup::Shape, Unit::None,
     Labels::Window, true, false, false, 0.0f, QUENZEL_WINDOW_COUNT - 1, DefaultControls.window, 1,
     true, LadspaDefault::High},
    {"fc1", "Corner frequency 1", "Hz; the same range at every sample rate.", PortDirection::Input,
     Role::Plain, PortGroup::Frequencies, Unit::Hz, Labels::None, false, false, true,
     LowestFrequency, HighestFrequency, DefaultControls.fc1, 2, true, LadspaDefault::High},
    {"fc2", "Corner frequency 2",
     "The upper corner of a bandpass or bandstop, Hz; not read by lowpass and highpass.",
     PortDirection::Input, Role::Plain, PortGroup::Frequencies, Unit::Hz, Labels::None, false,
     false, true, LowestFrequency, HighestFrequency, DefaultControls.fc2, 3, true,
     LadspaDefault::Maximum},
    {"df", "Transition width", "Hz; the narrower, the longer the filter and its latency.",
     PortDirection::Input, Role::Plain, PortGroup::Frequencies, Unit::Hz, Labels::None, false,
     false, true, LowestFrequency, HighestFrequency, DefaultControls.df, 4, true,
     LadspaDefault::Middle},
    {"gain", "Gain", "Linear; 0 is silence.", PortDirection::Input, Role::Plain, PortGroup::Shape,
     Unit::Coefficient, Labels::None, false, false, false, 0.0f, 4.0f, DefaultControls.gain, 5,
     true, LadspaDefault::One},
    {"latency", "Latency",
     "Frames: (taps - 1) / 2 in linear phase, the peak of the impulse response in minimum phase.",
     PortDirection::Output, Role::Latency, PortGroup::None, Unit::Frames, Labels::None, true, false,
     false, 0.0f, QUENZEL_MAX_MINIMUM_PHASE_TAPS - 1, 0.0f, -1, true, LadspaDefault::None},
    {"valid", "Valid",
     "1 while the controls make a set the library accepts; 0 while it refuses them.",
     PortDirection::Output, Role::Valid, PortGroup::None, Unit::None, Labels::None, false, true,
     false, 0.0f, 1.0f, 0.0f, -1, false, LadspaDefault::None},
    {"phase", "Phase",
     "Minimum: the same magnitude response with nearly no latency, its phase no longer linear.",
     PortDirection::Input, Role::Plain, PortGroup::Shape, Unit::None, Labels::Phase, true, false,
     false, 0.0f, 1.0f, DefaultControls.phase, 6, true, LadspaDefault::Zero},
    {"enabled", "Enabled", "Off: the input, delayed by the latency, crossfaded like any change.",
     PortDirection::Input, Role::Enabled, PortGroup::None, Unit::None, Labels::None, false, true,
     false, 0.0f, 1.0f, DefaultControls.enabled, 7, false, LadspaDefault::None},
    {"method", "Method",
     "Exact: the direct form, bit for bit the library's output. Fast: partitioned FFT "
     "convolution, within 1e-6 of full scale of it, for long kernels at a fraction of the cost. "
     "Kernels beyond the exact method's real-time reach run fast whatever is chosen.",
     PortDirection::Input, Role::Plain, PortGroup::Shape, Unit::None, Labels::Method, true, false,
     false, 0.0f, 1.0f, DefaultControls.method, 8, true, LadspaDefault::Zero},
};

inline constexpr uint32_t ControlPortCount = sizeof ControlPorts / sizeof ControlPorts[0];

// The port of a FilterControls index.
constexpr const ControlPort& PortOfSlot(int32_t slot) noexcept {
    uint32_t i = 0;
    while (ControlPorts[i].slot != slot) ++i;
    return ControlPorts[i];
}

// The table's position of its `role` port.
constexpr uint32_t PositionOf(Role role) noexcept {
    uint32_t i = 0;
    while (ControlPorts[i].role != role) ++i;
    return i;
}

// The label of an enumeration's code (nullptr out of range): the library's
// own names for types and windows.
inline const char* CodeLabel(Labels labels, int32_t code) noexcept {
    static const char* const Phases[] = {"linear", "minimum"};
    static const char* const Methods[] = {"exact", "fast"};
    switch (labels) {
    case Labels::FilterType: return quenzel_type_name(code);
    case Labels::Window: return quenzel_window_name(code);
    case Labels::Phase: return code == 0 || code == 1 ? Phases[code] : nullptr;
    case Labels::Method: return code == 0 || code == 1 ? Methods[code] : nullptr;
    case Labels::None: break;
    }
    return nullptr;
}

namespace table_checks {
constexpr bool EverySlotOnce() {
    for (int32_t slot = 0; slot < static_cast<int32_t>(ControlCount); ++slot) {
        int32_t n = 0;
        for (const ControlPort& p : ControlPorts) n += p.slot == slot;
        if (n != 1) return false;
    }
    return true;
}
constexpr bool DefaultsAreTheLoadTimeSet() {
    const float d[ControlCount] = {
        DefaultControls.type,  DefaultControls.window,  DefaultControls.fc1,
        DefaultControls.fc2,   DefaultControls.df,      DefaultControls.gain,
        DefaultControls.phase, DefaultControls.enabled, DefaultControls.method};
    for (const ControlPort& p : ControlPorts)
        if (p.slot >= 0 && (p.defaultValue != d[p.slot] || p.defaultValue < p.minimum ||
                            p.defaultValue > p.maximum))
            return false;
    return true;
}
static_assert(EverySlotOnce(), "every control is one input port");
static_assert(DefaultsAreTheLoadTimeSet(), "the ports' defaults are DefaultControls, in range");
}  // namespace table_checks

}  // namespace quenzel::plugin
