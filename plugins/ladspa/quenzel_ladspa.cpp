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
// The ports are the port table's (plugins/common/port_table.h), but for
// valid and enabled, which LADSPA hosts have no use for. Its frequencies are
// absolute Hz on logarithmic scales. LADSPA can only express a default as a
// point of the range (a quarter, a half, three quarters, on the logarithmic
// scale) or a round number, so fc1's default is 3557 Hz (three quarters of
// 20 Hz to 20 kHz), fc2's 20 kHz and df's 632 Hz (the middle): a valid band as soon as a
// band type is chosen. Values outside a range are passed on all the same,
// and the library judges them.
#include <ladspa.h>

#include <cstdint>
#include <new>

#include "common/filter_controls.h"
#include "common/live_filter.h"
#include "common/port_table.h"

namespace quenzel::plugin {
namespace {

constexpr unsigned long MaxChannels = 2;

// The table's positions of the LADSPA control ports, in port order.
struct LadspaControls {
    uint32_t position[ControlPortCount] = {};
    unsigned long count = 0;
    constexpr LadspaControls() {
        for (uint32_t k = 0; k < ControlPortCount; ++k)
            if (ControlPorts[k].ladspa) position[count++] = k;
    }
};
constexpr LadspaControls Controls;

constexpr unsigned long PortCount(unsigned long channels) {
    return 2 * channels + Controls.count;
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
constexpr LADSPA_PortRangeHint NoHint = {0, 0.0f, 0.0f};

constexpr LADSPA_PortRangeHintDescriptor DefaultHint(LadspaDefault d) {
    switch (d) {
    case LadspaDefault::Minimum: return LADSPA_HINT_DEFAULT_MINIMUM;
    case LadspaDefault::Low: return LADSPA_HINT_DEFAULT_LOW;
    case LadspaDefault::Middle: return LADSPA_HINT_DEFAULT_MIDDLE;
    case LadspaDefault::High: return LADSPA_HINT_DEFAULT_HIGH;
    case LadspaDefault::Maximum: return LADSPA_HINT_DEFAULT_MAXIMUM;
    case LadspaDefault::Zero: return LADSPA_HINT_DEFAULT_0;
    case LadspaDefault::One: return LADSPA_HINT_DEFAULT_1;
    case LadspaDefault::Hundred: return LADSPA_HINT_DEFAULT_100;
    case LadspaDefault::None: break;
    }
    return LADSPA_HINT_DEFAULT_NONE;
}

// An output's range is open above: LADSPA has no maximum for a count.
constexpr LADSPA_PortRangeHint HintOf(const ControlPort& p) {
    const bool output = p.direction == PortDirection::Output;
    LADSPA_PortRangeHintDescriptor d = LADSPA_HINT_BOUNDED_BELOW | DefaultHint(p.ladspaDefault);
    if (!output) d |= LADSPA_HINT_BOUNDED_ABOVE;
    if (p.integer) d |= LADSPA_HINT_INTEGER;
    if (p.toggled) d |= LADSPA_HINT_TOGGLED;
    if (p.logarithmic) d |= LADSPA_HINT_LOGARITHMIC;
    return {d, p.minimum, output ? 0.0f : p.maximum};
}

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
        for (unsigned long k = 0; k < Controls.count; ++k) {
            const ControlPort& p = ControlPorts[Controls.position[k]];
            const LADSPA_PortDescriptor direction =
                p.direction == PortDirection::Input ? LADSPA_PORT_INPUT : LADSPA_PORT_OUTPUT;
            Set(2 * C + k, direction | LADSPA_PORT_CONTROL, p.symbol, HintOf(p));
        }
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
    const unsigned long channels = (descriptor->PortCount - Controls.count) / 2;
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
    } else if (port < PortCount(C)) {
        const ControlPort& p = ControlPorts[Controls.position[port - 2 * C]];
        if (p.slot >= 0)
            self->control[p.slot] = data;
        else if (p.role == Role::Latency)
            self->latency = data;
    }
}

// Not real time: a new stream with the controls' set in force from its start.
void Activate(LADSPA_Handle handle) {
    auto* self = static_cast<Instance*>(handle);
    self->requested = ReadControls(self->control);
    self->filter->Restart(self->requested);
    self->controlsAfterActivation = false;
    // Every control LADSPA has a port for.
    for (const ControlPort& p : ControlPorts)
        self->controlsAfterActivation |=
            p.ladspa && p.slot >= 0 && self->control[p.slot] == nullptr;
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
