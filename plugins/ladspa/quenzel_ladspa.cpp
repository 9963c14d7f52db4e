// The LADSPA plugins quenzel_mono and quenzel_stereo: one LiveFilter each,
// with one interleaved channel or two.
//
// LADSPA has no worker thread: run designs a changed control set itself,
// into the storage the instance allocated at instantiation, so it never
// allocates; the block after a change takes the time of one design. For the
// same reason the plugins do not claim LADSPA_PROPERTY_HARD_RT_CAPABLE, whose
// run time must not depend on the controls.
//
// Defaults are the library's load-time set. LADSPA can only express a
// default as a point of the range (a quarter, a half, three quarters, an
// end) or as 0, 1, 100 or 440, so the ranges of fc1 and df are chosen to put
// 3000 and 2000 Hz exactly at a quarter; values outside a range are passed
// on all the same, and the library judges them.
#include <ladspa.h>

#include <cstdint>
#include <new>

#include "common/filter_controls.h"
#include "common/live_filter.h"

namespace quenzel::plugin {
namespace {

constexpr unsigned long MaxChannels = 2;
constexpr unsigned long PortCount(unsigned long channels) {
    return 2 * channels + ControlCount + 1;
}

struct Instance {
    unsigned long channels;
    LiveFilter* filter;
    const float* in[MaxChannels] = {nullptr, nullptr};
    float* out[MaxChannels] = {nullptr, nullptr};
    const float* control[ControlCount] = {};
    float* latency = nullptr;
    FilterControls designed = DefaultControls;
};

constexpr LADSPA_PortDescriptor AudioIn = LADSPA_PORT_INPUT | LADSPA_PORT_AUDIO;
constexpr LADSPA_PortDescriptor AudioOut = LADSPA_PORT_OUTPUT | LADSPA_PORT_AUDIO;
constexpr LADSPA_PortDescriptor ControlIn = LADSPA_PORT_INPUT | LADSPA_PORT_CONTROL;
constexpr LADSPA_PortDescriptor ControlOut = LADSPA_PORT_OUTPUT | LADSPA_PORT_CONTROL;

constexpr LADSPA_PortRangeHintDescriptor Bounded =
    LADSPA_HINT_BOUNDED_BELOW | LADSPA_HINT_BOUNDED_ABOVE;
constexpr LADSPA_PortRangeHint NoHint = {0, 0.0f, 0.0f};

// type, window, fc1, fc2, df, gain; then latency.
constexpr LADSPA_PortRangeHint ControlHints[ControlCount] = {
    {Bounded | LADSPA_HINT_INTEGER | LADSPA_HINT_DEFAULT_0, 0.0f, 3.0f},
    {Bounded | LADSPA_HINT_INTEGER | LADSPA_HINT_DEFAULT_HIGH, 0.0f, 4.0f},  // 3: rectangular
    {Bounded | LADSPA_HINT_DEFAULT_LOW, 0.0f, 12000.0f},                     // 3000
    {Bounded | LADSPA_HINT_DEFAULT_0, 0.0f, 24000.0f},
    {Bounded | LADSPA_HINT_DEFAULT_LOW, 0.0f, 8000.0f},  // 2000
    {Bounded | LADSPA_HINT_DEFAULT_1, 0.0f, 4.0f},
};
constexpr LADSPA_PortRangeHint LatencyHint = {LADSPA_HINT_BOUNDED_BELOW | LADSPA_HINT_INTEGER, 0.0f,
                                              0.0f};

const char* const ControlNames[ControlCount] = {"type", "window", "fc1", "fc2", "df", "gain"};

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
        for (unsigned long k = 0; k < ControlCount; ++k)
            Set(2 * C + k, ControlIn, ControlNames[k], ControlHints[k]);
        Set(2 * C + ControlCount, ControlOut, "latency", LatencyHint);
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
    const unsigned long channels = (descriptor->PortCount - ControlCount - 1) / 2;
    auto* self = new (std::nothrow) Instance{channels, nullptr};
    if (self == nullptr) return nullptr;
    self->filter = LiveFilter::Create(static_cast<int32_t>(channels), static_cast<float>(rate));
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
    } else if (port < 2 * C + ControlCount) {
        self->control[port - 2 * C] = data;
    } else if (port == 2 * C + ControlCount) {
        self->latency = data;
    }
}

// Designs the controls' set if it differs from the one designed last.
void FollowControls(Instance& self) {
    const FilterControls now = ReadControls(self.control);
    if (now.SameAs(self.designed)) return;
    self.designed = now;
    self.filter->DesignSpare(now);
    self.filter->AdoptSpare();
}

void Activate(LADSPA_Handle handle) {
    auto* self = static_cast<Instance*>(handle);
    self->filter->Reset();
    FollowControls(*self);
}

void Run(LADSPA_Handle handle, unsigned long frames) {
    auto* self = static_cast<Instance*>(handle);
    FollowControls(*self);
    if (frames > 0) self->filter->Process(self->in, self->out, frames);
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
                             0,
                             name,
                             "Quenzel",
                             "None",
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
