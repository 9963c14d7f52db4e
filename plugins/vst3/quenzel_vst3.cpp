// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The VST3 plugins "Quenzel FIR filter (mono)" and "(stereo)": one
// HostedFilter each, on the travesty C-ABI headers (no Steinberg SDK). Each
// is a single component: the component, its audio processor and its edit
// controller are one object, so that the values a host sets on the
// controller outside audio blocks are the processor's at once.
//
// - Parameter changes in process split the block at their sample offsets,
//   in time order across all parameters.
// - The process mode (setup_processing, and every process call) says whether
//   the host renders offline: then each change is designed in process, at
//   its frame, so that a change at frame F takes effect at frame F in every
//   run.
// - A change of latency is told to the host once, by restartComponent with
//   kLatencyChanged; the host then asks get_latency_samples.
#include <travesty/audio_processor.h>
#include <travesty/base.h>
#include <travesty/bstream.h>
#include <travesty/component.h>
#include <travesty/edit_controller.h>
#include <travesty/factory.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/hosted_filter.h"
#include "vst3/vst3_results.h"

namespace quenzel::plugin {
namespace {

// The classes: the channel count is the last byte.
constexpr v3_tuid MonoClass = V3_ID(0x51E7A3C1, 0x2D4B4F0E, 0x9A11C0DE, 0x0F1E0001);
constexpr v3_tuid StereoClass = V3_ID(0x51E7A3C1, 0x2D4B4F0E, 0x9A11C0DE, 0x0F1E0002);
// This bounds the array of changes that Process keeps on its stack. GatherChanges stops adding
// once it is reached, so the array is never overrun.
constexpr int32_t MaxChanges = 512;  // parameter points taken from one block

// UTF-16 from ASCII, as VST3 strings are.
void Utf16(int16_t* out, std::size_t size, const char* text) {
    std::size_t i = 0;
    // The loop stops one unit short of size, so the terminator always has room: a size of 128
    // takes at most 127 characters. A size of zero is not allowed, since the terminator is written
    // in any case.
    for (; i + 1 < size && text[i] != '\0'; ++i) out[i] = static_cast<int16_t>(text[i]);
    out[i] = 0;
}

// The counterpart of Utf16, for text typed in the host. The mask leaves ASCII characters
// unchanged, and the result is always terminated, cut short if need be.
void Ascii(char* out, std::size_t size, const int16_t* text) {
    std::size_t i = 0;
    for (; i + 1 < size && text[i] != 0; ++i) out[i] = static_cast<char>(text[i] & 0x7F);
    out[i] = '\0';
}

// A value to five significant digits. Hosts keep normalised values in
// single precision (Ardour 7.3 does): 3000 Hz comes back as 2999.9995, a
// different filter. Five digits lie far above that error and far below
// anything a user sets, so a value set as a decimal is that decimal's float.
double FiveDigits(double v) {
    // Zero, negative values and NaN have no usable logarithm, so they are returned as they came.
    if (!(v > 0.0)) return v;
    // The scale moves the fifth significant digit to the units place. For 2999.9995 the floor of
    // the logarithm is 3, so the scale is 10; 29999.995 rounds to 30000, and the result is 3000.
    const double scale = std::pow(10.0, 4.0 - std::floor(std::log10(v)));
    return std::nearbyint(v * scale) / scale;
}

// Normalised values: steps for codes and toggles, a logarithmic scale for
// the frequencies, linear for the gain.
double ToPlain(const HostParameter& p, double n) {
    // The inner fmax also turns a NaN into 0, because it returns the operand that is a number.
    n = std::fmin(std::fmax(n, 0.0), 1.0);
    // The nearest step wins: with a range of 0 to 4, 0.3 gives 1.2 and so code 1.
    if (p.stepped) return p.minimum + std::nearbyint(n * (p.maximum - p.minimum));
    // Equal steps of n multiply the value by equal factors, so minimum must be above zero. From 20
    // to 20000, n = 0.5 gives 20 times the root of 1000, or 632.4555, which FiveDigits makes
    // 632.46.
    if (p.port->logarithmic) return FiveDigits(p.minimum * std::pow(p.maximum / p.minimum, n));
    return FiveDigits(p.minimum + n * (p.maximum - p.minimum));
}

// The inverse of ToPlain, apart from its rounding. Clamping comes first, so the result stays
// within 0 to 1 and the logarithm gets a positive argument. Stepped parameters take the linear
// path: code 1 of 0 to 4 gives 0.25. The two functions agree only while no stepped parameter is
// marked logarithmic, because ToPlain tests stepped first. The maximum must be above the minimum.
double ToNormalised(const HostParameter& p, double v) {
    v = std::fmin(std::fmax(v, p.minimum), p.maximum);
    if (p.port->logarithmic) return std::log(v / p.minimum) / std::log(p.maximum / p.minimum);
    return (v - p.minimum) / (p.maximum - p.minimum);
}

// The table structs are laid out as a C++ class's virtual table would be: the host calls by slot
// position, base interfaces first. Reordering the members would send its calls to the wrong
// functions.
struct ComponentVtable {
    v3_funknown unknown;
    v3_plugin_base base;
    v3_component component;
};
// The audio processor interface derives straight from the unknown interface, so this table has no
// plugin base part, unlike the other two.
struct ProcessorVtable {
    v3_funknown unknown;
    v3_audio_processor processor;
};
struct ControllerVtable {
    v3_funknown unknown;
    v3_plugin_base base;
    v3_edit_controller controller;
};

// One heap object stands behind all three interfaces. The factory fills the first three members by
// position and leaves the rest to their defaults, so those three must stay first and in this
// order.
struct Instance {
    // Each interface is a pointer to its table; a host holds the address
    // of one of these.
    const ComponentVtable* component;
    const ProcessorVtable* processor;
    const ControllerVtable* controller;
    // The count starts at one for the factory's own reference, which it drops once the host's
    // query has been answered. All three interfaces share this count.
    std::atomic<uint32_t> references{1};
    // Owned by the instance: the factory creates it, and the last Unref destroys it.
    HostedFilter* filter = nullptr;
    // Stored by setup_processing and used at the next activation.
    double rate = 48000.0;
    // A counted reference to the host's handler, null until the host sets one.
    v3_component_handler** handler = nullptr;
    // The latency the host is taken to know, recorded at activation and whenever it asks. Process
    // compares the filter's current latency with it.
    int32_t reportedLatency = 0;
    // Keeps Process from repeating the restart call in every block until the host asks for the
    // latency or activates again.
    bool latencyChangeTold = false;
};

// The host passes back the address of the interface's table pointer, and subtracting that field's
// offset gives the instance. Each table must use its own function of these three: a controller
// pointer put through FromComponent would give a wrong address.
Instance* FromComponent(void* self) {
    return reinterpret_cast<Instance*>(static_cast<char*>(self) - offsetof(Instance, component));
}
Instance* FromProcessor(void* self) {
    return reinterpret_cast<Instance*>(static_cast<char*>(self) - offsetof(Instance, processor));
}
Instance* FromController(void* self) {
    return reinterpret_cast<Instance*>(static_cast<char*>(self) - offsetof(Instance, controller));
}

// A query for the unknown interface gives the component's address whichever interface it is made
// through, so a host can compare two such pointers to see whether they are the same object. The
// plugin base is also answered by the component. Each success adds a reference, which the caller
// must release; a failure adds none and sets the result to null.
v3_result QueryInterface(Instance* self, const v3_tuid iid, void** obj) {
    if (v3_tuid_match(iid, v3_funknown_iid) || v3_tuid_match(iid, v3_plugin_base_iid) ||
        v3_tuid_match(iid, v3_component_iid)) {
        *obj = &self->component;
    } else if (v3_tuid_match(iid, v3_audio_processor_iid)) {
        *obj = &self->processor;
    } else if (v3_tuid_match(iid, v3_edit_controller_iid)) {
        *obj = &self->controller;
    } else {
        *obj = nullptr;
        return vst3::NoInterface;
    }
    self->references.fetch_add(1);
    return V3_OK;
}

uint32_t Ref(Instance* self) {
    // fetch_add returns the count before the addition, hence the added one.
    return self->references.fetch_add(1) + 1;
}

uint32_t Unref(Instance* self) {
    // The count is taken from the atomic operation itself rather than read again, so only the one
    // call that brings it to zero destroys the object. The instance must not be touched after
    // that, which is why the local copy is returned.
    const uint32_t left = self->references.fetch_sub(1) - 1;
    if (left == 0) {
        if (self->handler != nullptr) v3_cpp_obj_unref(self->handler);
        HostedFilter::Destroy(self->filter);
        delete self;
    }
    return left;
}

// The table's functions receive only an interface pointer, so the way back to the instance is
// fixed at compile time, one set of functions for each interface.
template <Instance* (*From)(void*)>
constexpr v3_funknown Unknown = {[](void* s, const v3_tuid iid, void** obj) -> v3_result {
                                     return QueryInterface(From(s), iid, obj);
                                 },
                                 [](void* s) -> uint32_t { return Ref(From(s)); },
                                 [](void* s) -> uint32_t { return Unref(From(s)); }};

// There is nothing to set up or tear down here: the factory makes the filter before the host gets
// the object, and the last Unref frees it. The component and the controller share both functions.
v3_result Initialize(void*, v3_funknown**) {
    return V3_OK;
}
v3_result Terminate(void*) {
    return V3_OK;
}

// State: the controls as text, read to the end of the stream.
v3_result ReadState(HostedFilter* filter, v3_bstream** stream) {
    if (stream == nullptr) return vst3::InvalidArgument;
    char text[HostedFilter::StateCapacity];
    std::size_t n = 0;
    for (;;) {
        // A full buffer is refused before another read. Otherwise a request for zero bytes would
        // look like the end of the stream, and a cut-off state would be loaded as if it were
        // complete.
        if (n == sizeof text) return vst3::InvalidArgument;
        int32_t got = 0;
        const v3_result r =
            v3_cpp_obj(stream)->read(stream, text + n, static_cast<int32_t>(sizeof text - n), &got);
        // A stream may give fewer bytes than asked for, so reading goes on until it gives none or
        // fails.
        if (r != V3_OK || got <= 0) break;
        n += static_cast<std::size_t>(got);
    }
    // The text has no terminator, so its length goes with it.
    return filter->LoadState(text, n) ? vst3::Ok : vst3::InvalidArgument;
}

v3_result WriteState(const HostedFilter* filter, v3_bstream** stream) {
    if (stream == nullptr) return vst3::InvalidArgument;
    char text[HostedFilter::StateCapacity];
    const std::size_t n = filter->SaveState(text, sizeof text);
    // A stream may take only part of the data, so the rest is offered again from where it stopped.
    // A write that takes nothing counts as a failure, since the loop would otherwise never end.
    for (std::size_t done = 0; done < n;) {
        int32_t wrote = 0;
        if (v3_cpp_obj(stream)->write(stream, text + done, static_cast<int32_t>(n - done),
                                      &wrote) != V3_OK ||
            wrote <= 0)
            return vst3::InternalError;
        done += static_cast<std::size_t>(wrote);
    }
    // A length of zero from SaveState counts as a failure, as there was nothing to write.
    return n > 0 ? vst3::Ok : vst3::InternalError;
}

// IComponent.
const ComponentVtable ComponentTable = {
    Unknown<FromComponent>,
    {Initialize, Terminate},
    {
        [](void*, v3_tuid) -> v3_result { return vst3::NotImplemented; },  // a single component
        [](void*, int32_t) -> v3_result { return V3_OK; },
        [](void*, int32_t media, int32_t) -> int32_t { return media == V3_AUDIO ? 1 : 0; },
        [](void* s, int32_t media, int32_t direction, int32_t index,
           v3_bus_info* info) -> v3_result {
            // There is one audio bus in each direction, in line with the bus count above, so zero
            // is the only valid index.
            if (media != V3_AUDIO || index != 0 || info == nullptr) return vst3::InvalidArgument;
            std::memset(info, 0, sizeof *info);
            info->media_type = V3_AUDIO;
            info->direction = direction;
            info->channel_count = FromComponent(s)->filter->Channels();
            Utf16(info->bus_name, 128, direction == V3_INPUT ? "Input" : "Output");
            info->bus_type = V3_MAIN;
            info->flags = V3_DEFAULT_ACTIVE;
            return V3_OK;
        },
        [](void*, v3_routing_info*, v3_routing_info*) -> v3_result { return vst3::NotImplemented; },
        [](void*, int32_t, int32_t, int32_t, v3_bool) -> v3_result { return V3_OK; },
        [](void* s, v3_bool state) -> v3_result {
            Instance* self = FromComponent(s);
            if (!state) {
                self->filter->Deactivate();
                return V3_OK;
            }
            // The filter is activated at the rate stored by setup_processing, so a new rate has no
            // effect until the host activates again.
            if (!self->filter->Activate(self->rate)) return vst3::NoMemory;
            // Activation sets a fresh baseline, so Process reports only changes of latency that
            // come after it.
            self->reportedLatency = self->filter->Latency();
            self->latencyChangeTold = false;
            return V3_OK;
        },
        [](void* s, v3_bstream** stream) -> v3_result {
            return ReadState(FromComponent(s)->filter, stream);
        },
        [](void* s, v3_bstream** stream) -> v3_result {
            return WriteState(FromComponent(s)->filter, stream);
        },
    }};

// The factory creates filters of one or two channels only, so whatever is not mono is stereo.
v3_speaker_arrangement Arrangement(const Instance* self) {
    return self->filter->Channels() == 1 ? V3_SPEAKER_M : (V3_SPEAKER_L | V3_SPEAKER_R);
}

// The parameter changes of one block, in time order.
struct Change {
    // Frames from the start of the block, never negative after GatherChanges.
    int32_t offset;
    uint32_t id;
    // In plain units, already converted from the host's normalised value.
    double value;
};

// The host gives one queue for each parameter. Queues that are null or have an unknown id are
// skipped, as are points the host fails to deliver. The caller's array must hold MaxChanges
// entries.
int32_t GatherChanges(v3_param_changes** changes, Change* out) {
    if (changes == nullptr) return 0;
    int32_t n = 0;
    const int32_t queues = v3_cpp_obj(changes)->get_param_count(changes);
    for (int32_t q = 0; q < queues; ++q) {
        v3_param_value_queue** queue = v3_cpp_obj(changes)->get_param_data(changes, q);
        if (queue == nullptr) continue;
        const uint32_t id = v3_cpp_obj(queue)->get_param_id(queue);
        const HostParameter* p = HostedFilter::ParameterById(id);
        if (p == nullptr) continue;
        const int32_t points = v3_cpp_obj(queue)->get_point_count(queue);
        for (int32_t k = 0; k < points && n < MaxChanges; ++k) {
            int32_t offset = 0;
            double normalised = 0.0;
            if (v3_cpp_obj(queue)->get_point(queue, k, &offset, &normalised) != V3_OK) continue;
            // Negative offsets become zero here, because Process casts them to unsigned and would
            // otherwise see a huge frame number.
            out[n++] = Change{std::max(offset, 0), id, ToPlain(*p, normalised)};
        }
    }
    // The queues were appended one after another, so points at 0 and 100 followed by one at 50
    // must become 0, 50, 100. The sort is stable, so that of two points of one parameter at the
    // same frame the later one is applied last and holds.
    std::stable_sort(out, out + n,
                     [](const Change& a, const Change& b) { return a.offset < b.offset; });
    return n;
}

v3_result Process(void* s, v3_process_data* data) {
    Instance* self = FromProcessor(s);
    HostedFilter* f = self->filter;
    // The mode is set before any change of this block is applied, as it decides how the changes
    // take effect.
    f->SetOffline(data->process_mode == V3_OFFLINE);
    Change changes[MaxChanges];
    const int32_t count = GatherChanges(data->input_params, changes);
    const auto frames = static_cast<uint32_t>(std::max(data->nframes, 0));
    if (frames == 0 || !f->Active()) {
        // Values outside audio: in force from the next block.
        for (int32_t k = 0; k < count; ++k) f->SetValue(changes[k].id, changes[k].value);
        return V3_OK;
    }
    const auto C = static_cast<int32_t>(f->Channels());
    if (data->num_input_buses < 1 || data->num_output_buses < 1 ||
        data->inputs[0].num_channels < C || data->outputs[0].num_channels < C ||
        data->inputs[0].channel_buffers_32 == nullptr ||
        data->outputs[0].channel_buffers_32 == nullptr ||
        data->symbolic_sample_size != V3_SAMPLE_32)
        return vst3::InvalidArgument;
    const float* in[2] = {};
    float* out[2] = {};
    int32_t next = 0;
    // Each pass applies the changes that are due and then runs the filter up to the next one. With
    // 256 frames and changes at 0, 100, 100 and 300, the filter runs 0 to 100 and then 100 to 256,
    // and the last change is left over. After the inner loop the next offset lies beyond done, so
    // every pass advances.
    for (uint32_t done = 0; done < frames;) {
        while (next < count && static_cast<uint32_t>(changes[next].offset) <= done) {
            f->SetValue(changes[next].id, changes[next].value);
            ++next;
        }
        uint32_t end = frames;
        if (next < count) end = std::min(frames, static_cast<uint32_t>(changes[next].offset));
        for (int32_t c = 0; c < C; ++c) {
            in[c] = data->inputs[0].channel_buffers_32[c] + done;
            out[c] = data->outputs[0].channel_buffers_32[c] + done;
        }
        f->Process(in, out, end - done);
        done = end;
    }
    // Changes at or past the end of the block are not lost: they are set now and count from the
    // next block.
    for (; next < count; ++next) f->SetValue(changes[next].id, changes[next].value);
    // No output channel is marked as silent, so the host does not skip the filter's output.
    data->outputs[0].channel_silence_bitset = 0;
    if (!self->latencyChangeTold && f->Latency() != self->reportedLatency &&
        self->handler != nullptr) {
        // The flag is set before the call, because the host may ask for the latency from within
        // it, which clears the flag. Setting it afterwards would undo that and hide the next
        // change.
        self->latencyChangeTold = true;
        v3_cpp_obj(self->handler)->restart_component(self->handler, V3_RESTART_LATENCY_CHANGED);
    }
    return V3_OK;
}

// IAudioProcessor.
const ProcessorVtable ProcessorTable = {
    Unknown<FromProcessor>,
    {
        [](void* s, v3_speaker_arrangement* inputs, int32_t nIn, v3_speaker_arrangement* outputs,
           int32_t nOut) -> v3_result {
            // The channel count is fixed when the instance is created, so only its own arrangement
            // is accepted, with one bus each way.
            const v3_speaker_arrangement want = Arrangement(FromProcessor(s));
            return nIn == 1 && nOut == 1 && inputs[0] == want && outputs[0] == want ? V3_OK
                                                                                    : V3_FALSE;
        },
        [](void* s, int32_t, int32_t index, v3_speaker_arrangement* arrangement) -> v3_result {
            if (index != 0 || arrangement == nullptr) return vst3::InvalidArgument;
            *arrangement = Arrangement(FromProcessor(s));
            return V3_OK;
        },
        [](void*, int32_t size) -> v3_result { return size == V3_SAMPLE_32 ? V3_OK : V3_FALSE; },
        [](void* s) -> uint32_t {
            Instance* self = FromProcessor(s);
            // Asking counts as being told: the value returned becomes the new baseline, and a
            // later change is reported again.
            self->reportedLatency = self->filter->Latency();
            self->latencyChangeTold = false;
            return static_cast<uint32_t>(self->reportedLatency);
        },
        [](void* s, v3_process_setup* setup) -> v3_result {
            Instance* self = FromProcessor(s);
            if (setup == nullptr || setup->symbolic_sample_size != V3_SAMPLE_32)
                return vst3::InvalidArgument;
            self->rate = setup->sample_rate;
            self->filter->SetOffline(setup->process_mode == V3_OFFLINE);
            return V3_OK;
        },
        [](void*, v3_bool) -> v3_result { return V3_OK; },
        Process,
        [](void*) -> uint32_t { return 0; },
    }};

// IEditController.
const HostParameter* ParameterAt(int32_t index) {
    // The index serves only to list the parameters; the other calls find them by id.
    return index >= 0 && static_cast<uint32_t>(index) < HostedFilter::ParameterCount
               ? &HostedFilter::Parameter(static_cast<uint32_t>(index))
               : nullptr;
}

// A label for the code comes first, then on or off for stepped parameters without one, and
// otherwise four significant digits, so 632.46 reads 632.5.
void ValueText(const HostParameter& p, double v, char* out, std::size_t size) {
    const auto code = static_cast<int32_t>(std::nearbyint(v));
    if (const char* label = CodeLabel(p.port->labels, code))
        std::snprintf(out, size, "%s", label);
    else if (p.stepped)
        std::snprintf(out, size, "%s", code != 0 ? "on" : "off");
    else
        std::snprintf(out, size, "%.4g", v);
}

const ControllerVtable ControllerTable = {
    Unknown<FromController>,
    {Initialize, Terminate},
    {
        // The component's state, which a single component already has.
        [](void*, v3_bstream**) -> v3_result { return V3_OK; },
        [](void*, v3_bstream**) -> v3_result { return V3_OK; },
        [](void*, v3_bstream**) -> v3_result { return V3_OK; },
        [](void*) -> int32_t { return static_cast<int32_t>(HostedFilter::ParameterCount); },
        [](void*, int32_t index, v3_param_info* info) -> v3_result {
            const HostParameter* p = ParameterAt(index);
            if (p == nullptr || info == nullptr) return vst3::InvalidArgument;
            std::memset(info, 0, sizeof *info);
            info->param_id = p->id;
            Utf16(info->title, 128, p->name);
            Utf16(info->short_title, 128, p->port->symbol);
            Utf16(info->units, 128, p->port->unit == Unit::Hz ? "Hz" : "");
            // This is the number of steps, one fewer than the number of values: 4 for codes 0 to
            // 4, 1 for a toggle. Zero means continuous.
            info->step_count = p->stepped ? static_cast<int32_t>(p->maximum - p->minimum) : 0;
            info->default_normalised_value = ToNormalised(*p, p->defaultValue);
            info->unit_id = 0;
            info->flags = V3_PARAM_CAN_AUTOMATE;
            if (p->port->labels != Labels::None) info->flags |= V3_PARAM_IS_LIST;
            if (p->bypass) info->flags |= V3_PARAM_IS_BYPASS;
            return V3_OK;
        },
        [](void*, v3_param_id id, double n, v3_str_128 out) -> v3_result {
            const HostParameter* p = HostedFilter::ParameterById(id);
            if (p == nullptr) return vst3::InvalidArgument;
            char text[64];
            ValueText(*p, ToPlain(*p, n), text, sizeof text);
            Utf16(out, 128, text);
            return V3_OK;
        },
        [](void*, v3_param_id id, int16_t* input, double* out) -> v3_result {
            const HostParameter* p = HostedFilter::ParameterById(id);
            if (p == nullptr || input == nullptr) return vst3::InvalidArgument;
            char text[128];
            Ascii(text, sizeof text, input);
            // Labels are tried before numbers, so that a label starting with a digit is not read
            // as a number. The match is exact, including case.
            for (auto code = static_cast<int32_t>(p->minimum);
                 code <= static_cast<int32_t>(p->maximum); ++code) {
                const char* label = CodeLabel(p->port->labels, code);
                if (label != nullptr && std::strcmp(label, text) == 0) {
                    *out = ToNormalised(*p, code);
                    return V3_OK;
                }
            }
            char* end = nullptr;
            // Only the leading number is read, so "250 Hz" gives 250. If nothing was read, end
            // still points at the start of the text.
            const double v = std::strtod(text, &end);
            if (end == text) return vst3::InvalidArgument;
            *out = ToNormalised(*p, v);
            return V3_OK;
        },
        [](void*, v3_param_id id, double n) -> double {
            const HostParameter* p = HostedFilter::ParameterById(id);
            // This call has no way to return an error, so an unknown id gives zero.
            return p != nullptr ? ToPlain(*p, n) : 0.0;
        },
        [](void*, v3_param_id id, double v) -> double {
            const HostParameter* p = HostedFilter::ParameterById(id);
            return p != nullptr ? ToNormalised(*p, v) : 0.0;
        },
        [](void* s, v3_param_id id) -> double {
            const HostParameter* p = HostedFilter::ParameterById(id);
            // The value is read from the filter itself, so it includes what Process and a loaded
            // state have set.
            return p != nullptr ? ToNormalised(*p, FromController(s)->filter->Value(id)) : 0.0;
        },
        // A value set outside audio blocks: in force from the next one.
        [](void* s, v3_param_id id, double n) -> v3_result {
            const HostParameter* p = HostedFilter::ParameterById(id);
            if (p == nullptr) return vst3::InvalidArgument;
            FromController(s)->filter->SetValue(id, ToPlain(*p, n));
            return V3_OK;
        },
        [](void* s, v3_component_handler** handler) -> v3_result {
            Instance* self = FromController(s);
            // The new handler is referenced before the old one is released: if both are the same
            // object, releasing first could drop its last reference. A null handler simply clears
            // the old one.
            if (handler != nullptr) v3_cpp_obj_ref(handler);
            if (self->handler != nullptr) v3_cpp_obj_unref(self->handler);
            self->handler = handler;
            return V3_OK;
        },
        [](void*, const char*) -> v3_plugin_view** { return nullptr; },
    }};

// The factory.
struct FactoryVtable {
    // The second factory interface extends the first, so its slots follow directly and one table
    // answers for both.
    v3_funknown unknown;
    v3_plugin_factory v1;
    v3_plugin_factory_2 v2;
};

// The id is held by pointer because v3_tuid is an array type.
struct ClassEntry {
    const v3_tuid* id;
    const char* name;
    int32_t channels;
};
const ClassEntry Classes[] = {{&MonoClass, "Quenzel FIR filter (mono)", 1},
                              {&StereoClass, "Quenzel FIR filter (stereo)", 2}};
// Must equal the number of entries in Classes, since the index checks rely on it.
constexpr int32_t ClassCount = 2;

// It has the shape of an interface: a host's pointer to it leads first to the table pointer.
struct Factory {
    const FactoryVtable* table;
};

// The caller must have checked the index. Both versions of the class query use this, so their
// answers agree.
void ClassInfo(int32_t index, v3_class_info* info) {
    std::memset(info, 0, sizeof *info);
    std::memcpy(info->class_id, *Classes[index].id, sizeof(v3_tuid));
    info->cardinality = 0x7FFFFFFF;
    // Hosts recognise an audio effect by this exact category text.
    std::snprintf(info->category, sizeof info->category, "%s", "Audio Module Class");
    std::snprintf(info->name, sizeof info->name, "%s", Classes[index].name);
}

const FactoryVtable FactoryTable = {
    {[](void* s, const v3_tuid iid, void** obj) -> v3_result {
         // The factory is a static object that is never freed, so a query adds no reference, and
         // the two counting functions below always return one.
         if (v3_tuid_match(iid, v3_funknown_iid) || v3_tuid_match(iid, v3_plugin_factory_iid) ||
             v3_tuid_match(iid, v3_plugin_factory_2_iid)) {
             *obj = s;
             return V3_OK;
         }
         *obj = nullptr;
         return vst3::NoInterface;
     },
     [](void*) -> uint32_t { return 1; }, [](void*) -> uint32_t { return 1; }},
    {
        [](void*, v3_factory_info* info) -> v3_result {
            std::memset(info, 0, sizeof *info);
            std::snprintf(info->vendor, sizeof info->vendor, "%s", "Quenzel");
            info->flags = 0x10;  // unicode strings
            return V3_OK;
        },
        [](void*) -> int32_t { return ClassCount; },
        [](void*, int32_t index, v3_class_info* info) -> v3_result {
            if (index < 0 || index >= ClassCount || info == nullptr) return vst3::InvalidArgument;
            ClassInfo(index, info);
            return V3_OK;
        },
        [](void*, const v3_tuid classId, const v3_tuid iid, void** obj) -> v3_result {
            *obj = nullptr;
            for (const ClassEntry& c : Classes) {
                if (!v3_tuid_match(classId, *c.id)) continue;
                auto* self =
                    new (std::nothrow) Instance{&ComponentTable, &ProcessorTable, &ControllerTable};
                if (self == nullptr) return vst3::NoMemory;
                self->filter = HostedFilter::Create(c.channels);
                if (self->filter == nullptr) {
                    // Deleted directly rather than through Unref, as there is no filter to destroy
                    // and no one else holds a reference yet.
                    delete self;
                    return vst3::NoMemory;
                }
                // On success the count goes to two and the Unref below brings it back to one. If
                // the interface is unknown, the count stays at one, so that same Unref destroys
                // the new instance and the host gets null with the error.
                const v3_result r = QueryInterface(self, iid, obj);
                Unref(self);  // the query's reference is the host's
                return r;
            }
            return vst3::InvalidArgument;
        },
    },
    {[](void*, int32_t index, v3_class_info_2* info) -> v3_result {
        if (index < 0 || index >= ClassCount || info == nullptr) return vst3::InvalidArgument;
        std::memset(info, 0, sizeof *info);
        v3_class_info one;
        ClassInfo(index, &one);
        std::memcpy(info->class_id, one.class_id, sizeof(v3_tuid));
        info->cardinality = one.cardinality;
        // The sizes come from the destination, so these copies rely on both structs having fields
        // of equal size.
        std::memcpy(info->category, one.category, sizeof info->category);
        std::memcpy(info->name, one.name, sizeof info->name);
        std::snprintf(info->sub_categories, sizeof info->sub_categories, "%s",
                      Classes[index].channels == 1 ? "Fx|Filter|Mono" : "Fx|Filter|Stereo");
        std::snprintf(info->vendor, sizeof info->vendor, "%s", "Quenzel");
        std::snprintf(info->version, sizeof info->version, "%s", QUENZEL_PLUGIN_VERSION);
        std::snprintf(info->sdk_version, sizeof info->sdk_version, "%s", "VST 3.7.4");
        return V3_OK;
    }},
};

// The one factory that every call of GetPluginFactory returns.
Factory TheFactory = {&FactoryTable};

}  // namespace
}  // namespace quenzel::plugin

#ifdef _WIN32
// C linkage keeps the name unmangled, as hosts look these functions up by name.
#  define QUENZEL_VST3_EXPORT extern "C" __declspec(dllexport)
#else
#  define QUENZEL_VST3_EXPORT extern "C" __attribute__((visibility("default")))
#endif

QUENZEL_VST3_EXPORT void* V3_API GetPluginFactory() {
    return &quenzel::plugin::TheFactory;
}

// The module's entry and exit, which VST3 hosts call around its use.
#ifdef _WIN32
QUENZEL_VST3_EXPORT bool V3_API InitDll() {
    // There is no module state to prepare; true tells the host that loading may go on.
    return true;
}
QUENZEL_VST3_EXPORT bool V3_API ExitDll() {
    return true;
}
#else
QUENZEL_VST3_EXPORT bool ModuleEntry(void*) {
    return true;
}
QUENZEL_VST3_EXPORT bool ModuleExit() {
    return true;
}
#endif
