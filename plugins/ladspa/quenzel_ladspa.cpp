// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The LADSPA plugins quenzel_mono and quenzel_stereo: one LiveFilter each,
// with one interleaved channel or two.
//
// LADSPA has no worker: each instance designs a changed control set on a
// thread of its own, and run only hands the request over and takes the
// finished design in, crossfading to it. A change asked for at frame F comes
// in from F + 50 ms on, whatever the host's speed, so a render is the same
// every time; run waits only for a design not ready by then (a long
// minimum-phase one in real time).
//
// The frequency ranges are fractions of the sample rate
// (LADSPA_HINT_SAMPLE_RATE), on logarithmic scales. LADSPA can only express
// a default as a point of the range (a quarter, a half, three quarters, on
// the logarithmic scale), so the defaults are those points: fc1 0.0141 Fs
// (624 Hz at 44.1 kHz, 679 at 48), fc2 0.0841 Fs (3.7 and 4.0 kHz: a valid
// band as soon as a band type is chosen), df 0.0151 Fs (664 and 723 Hz). Values outside a range are
// passed on all the same, and the library judges them.
#include <ladspa.h>

#include <cstdint>
#include <new>

#include "common/filter_controls.h"
#include "common/live_filter.h"

namespace quenzel::plugin {
namespace {

constexpr unsigned long MaxChannels = 2;
// The audio ports, six controls (type, window, fc1, fc2, df, gain), the
// latency output, then phase and method.
constexpr unsigned long PortCount(unsigned long channels) {
    return 2 * channels + 9;
}

struct Instance {
    unsigned long channels;
    LiveFilter* filter;
    const float* in[MaxChannels] = {nullptr, nullptr};
    float* out[MaxChannels] = {nullptr, nullptr};
    const float* control[ControlCount] = {};
    float* latency = nullptr;
    FilterControls requested = DefaultControls;  // the set last sent to be designed
    // Activated with a control port not yet connected, and not run since:
    // the first run brings the controls in.
    bool controlsAfterActivation = false;
};

constexpr LADSPA_PortDescriptor AudioIn = LADSPA_PORT_INPUT | LADSPA_PORT_AUDIO;
constexpr LADSPA_PortDescriptor AudioOut = LADSPA_PORT_OUTPUT | LADSPA_PORT_AUDIO;
constexpr LADSPA_PortDescriptor ControlIn = LADSPA_PORT_INPUT | LADSPA_PORT_CONTROL;
constexpr LADSPA_PortDescriptor ControlOut = LADSPA_PORT_OUTPUT | LADSPA_PORT_CONTROL;

constexpr LADSPA_PortRangeHintDescriptor Bounded =
    LADSPA_HINT_BOUNDED_BELOW | LADSPA_HINT_BOUNDED_ABOVE;
constexpr LADSPA_PortRangeHintDescriptor Frequency =
    Bounded | LADSPA_HINT_SAMPLE_RATE | LADSPA_HINT_LOGARITHMIC;
constexpr LADSPA_PortRangeHint NoHint = {0, 0.0f, 0.0f};

// From a little above 0 Hz (the logarithmic scale needs it; 17.6 Hz at
// 44.1 kHz) to Nyquist; df from 20 Hz at 44.1 kHz, the library's minimum.
constexpr float LowestCorner = 0.0004f;
constexpr float NarrowestWidth = 0.000454f;

// type, window, fc1, fc2, df, gain; then latency; then phase.
constexpr LADSPA_PortRangeHint ControlHints[6] = {
    {Bounded | LADSPA_HINT_INTEGER | LADSPA_HINT_DEFAULT_0, 0.0f, 3.0f},
    {Bounded | LADSPA_HINT_INTEGER | LADSPA_HINT_DEFAULT_HIGH, 0.0f, 4.0f},  // 3: rectangular
    {Frequency | LADSPA_HINT_DEFAULT_MIDDLE, LowestCorner, 0.5f},
    {Frequency | LADSPA_HINT_DEFAULT_HIGH, LowestCorner, 0.5f},
    {Frequency | LADSPA_HINT_DEFAULT_MIDDLE, NarrowestWidth, 0.5f},
    {Bounded | LADSPA_HINT_DEFAULT_1, 0.0f, 4.0f},  // 0: silence
};
constexpr LADSPA_PortRangeHint LatencyHint = {LADSPA_HINT_BOUNDED_BELOW | LADSPA_HINT_INTEGER, 0.0f,
                                              0.0f};
constexpr LADSPA_PortRangeHint PhaseHint = {Bounded | LADSPA_HINT_INTEGER | LADSPA_HINT_DEFAULT_0,
                                            0.0f, 1.0f};  // 0 linear, 1 minimum
constexpr LADSPA_PortRangeHint MethodHint = PhaseHint;    // 0 exact, 1 fast

const char* const ControlNames[6] = {"type", "window", "fc1", "fc2", "df", "gain"};

// The port tables of one channel count, filled once.
template <unsigned long C>
struct PortTables {
    LADSPA_PortDescriptor descriptors[PortCount(C)];
    const char* names[PortCount(C)];
    LADSPA_PortRangeHint hints[PortCount(C)];

    PortTables(const char* const (&inNames)[C], const char* const (&outNames)[C]) {
        for (unsigned long c = 0; c < C; ++c) {
            Set(c, AudioIn, inNames[c], NoHint);
            Set(C + c, AudioOut, outNames[c], NoHint);
        }
        for (unsigned long k = 0; k < 6; ++k)
            Set(2 * C + k, ControlIn, ControlNames[k], ControlHints[k]);
        Set(2 * C + 6, ControlOut, "latency", LatencyHint);
        Set(2 * C + 7, ControlIn, "phase", PhaseHint);
        Set(2 * C + 8, ControlIn, "method", MethodHint);
    }
    void Set(unsigned long port, LADSPA_PortDescriptor d, const char* name,
             LADSPA_PortRangeHint hint) {
        descriptors[port] = d;
        names[port] = name;
        hints[port] = hint;
    }
};

const PortTables<1> MonoPorts({"Input"}, {"Output"});
const PortTables<2> StereoPorts({"Input L", "Input R"}, {"Output L", "Output R"});

LADSPA_Handle Instantiate(const LADSPA_Descriptor* descriptor, unsigned long rate) {
    const unsigned long channels = (descriptor->PortCount - 9) / 2;
    auto* self = new (std::nothrow) Instance{channels, nullptr};
    if (self == nullptr) return nullptr;
    self->filter = LiveFilter::Create(static_cast<int32_t>(channels), static_cast<float>(rate),
                                      LiveFilter::Designer::Own, DefaultControls);
    if (self->filter == nullptr) {
        delete self;
        return nullptr;
    }
    return self;
}

void ConnectPort(LADSPA_Handle handle, unsigned long port, LADSPA_Data* data) {
    auto* self = static_cast<Instance*>(handle);
    const unsigned long C = self->channels;
    if (port < C) {
        self->in[port] = data;
    } else if (port < 2 * C) {
        self->out[port - C] = data;
    } else if (port < 2 * C + 6) {
        self->control[port - 2 * C] = data;
    } else if (port == 2 * C + 6) {
        self->latency = data;
    } else if (port == 2 * C + 7) {
        self->control[6] = data;
    } else if (port == 2 * C + 8) {
        self->control[8] = data;
    }
}

// Not real time: a new stream with the controls' set in force from its start.
void Activate(LADSPA_Handle handle) {
    auto* self = static_cast<Instance*>(handle);
    self->requested = ReadControls(self->control);
    self->filter->Restart(self->requested);
    self->controlsAfterActivation = false;
    // Every control but enabled, which LADSPA has no port for.
    for (uint32_t k = 0; k < ControlCount; ++k)
        self->controlsAfterActivation |= k != 7 && self->control[k] == nullptr;
}

void Run(LADSPA_Handle handle, unsigned long frames) {
    auto* self = static_cast<Instance*>(handle);
    const FilterControls now = ReadControls(self->control);
    if (self->controlsAfterActivation) {
        // A host that connects the controls only after activating gets
        // them from the first frame: designed here, once, before any output.
        self->controlsAfterActivation = false;
        if (!now.SameAs(self->requested)) {
            self->requested = now;
            self->filter->Restart(now);
        }
    }
    self->filter->FollowGain(now.gain);
    if (!now.SameAs(self->requested) && self->filter->RequestDesign(now)) self->requested = now;
    self->filter->Process(self->in, self->out, frames);
    if (self->latency != nullptr) *self->latency = static_cast<float>(self->filter->Latency());
}

void Cleanup(LADSPA_Handle handle) {
    auto* self = static_cast<Instance*>(handle);
    LiveFilter::Destroy(self->filter);
    delete self;
}

template <unsigned long C>
constexpr LADSPA_Descriptor Describe(unsigned long id, const char* label, const char* name,
                                     const PortTables<C>& ports) {
    return LADSPA_Descriptor{id,
                             label,
                             LADSPA_PROPERTY_HARD_RT_CAPABLE,
                             name,
                             "Quenzel",
                             "MIT",
                             PortCount(C),
                             ports.descriptors,
                             ports.names,
                             ports.hints,
                             nullptr,
                             Instantiate,
                             ConnectPort,
                             Activate,
                             Run,
                             nullptr,
                             nullptr,
                             nullptr,
                             Cleanup};
}

// Private IDs, not reserved with the LADSPA registry: hosts name these
// plugins by file and label.
const LADSPA_Descriptor Descriptors[] = {
    Describe(0x51E701, "quenzel_mono", "Quenzel FIR filter (mono)", MonoPorts),
    Describe(0x51E702, "quenzel_stereo", "Quenzel FIR filter (stereo)", StereoPorts),
};

}  // namespace
}  // namespace quenzel::plugin

extern "C" __attribute__((visibility("default"))) const LADSPA_Descriptor* ladspa_descriptor(
    unsigned long index) {
    using quenzel::plugin::Descriptors;
    return index < sizeof Descriptors / sizeof Descriptors[0] ? &Descriptors[index] : nullptr;
}
