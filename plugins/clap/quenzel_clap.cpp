// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The CLAP plugins quenzel.fir.mono and quenzel.fir.stereo: one HostedFilter
// each, on the CLAP 1.1 headers alone.
//
// - Parameters are the port table's inputs; a value event splits the block
//   at its frame, and values flushed outside a block (params.flush) are in
//   force from the next block, or from activation.
// - The latency is reported at activation (clap.latency). When a change of
//   controls changes it, the plugin asks for a restart once, and only where
//   the host offers clap.latency: without it a restart would tell the host
//   nothing.
// - clap.render offline: each change is designed in process, at its frame.
#include <clap/entry.h>
#include <clap/ext/audio-ports.h>
#include <clap/ext/latency.h>
#include <clap/ext/params.h>
#include <clap/ext/state.h>
#include <clap/plugin-factory.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/hosted_filter.h"

// clap.render (CLAP 1.1's ext/render.h, which the headers at hand lack).
static const char QuenzelClapExtRender[] = "clap.render";
// The fixed underlying type matches the int32_t mode that set takes, so SetRender can compare the
// host's number with these values directly.
enum : int32_t { QuenzelClapRenderRealtime = 0, QuenzelClapRenderOffline = 1 };
// The host calls through this table by position, so the order and signatures of the two pointers
// are a binary contract.
struct QuenzelClapPluginRender {
    bool(CLAP_ABI* has_hard_realtime_requirement)(const clap_plugin_t* plugin);
    bool(CLAP_ABI* set)(const clap_plugin_t* plugin, int32_t mode);
};

namespace quenzel::plugin {
namespace {

// CreatePlugin allocates it and Destroy frees it. The host holds a pointer to the embedded plugin
// member, so an Instance must stay at its address for its whole life; plugin_data points back to
// it for Self.
struct Instance {
    clap_plugin_t plugin;
    const clap_host_t* host;
    // Null until Init has run, and afterwards too if the host lacks the extension, so every use
    // tests it first.
    const clap_host_latency_t* hostLatency = nullptr;
    HostedFilter* filter = nullptr;
    // -1 means no latency has been told yet, which keeps the first activation from announcing a
    // change.
    int32_t reportedLatency = -1;  // the latency the host was last told of
    // Raised by Process and lowered by a successful Activate.
    bool restartRequested = false;
};

Instance* Self(const clap_plugin_t* plugin) {
    return static_cast<Instance*>(plugin->plugin_data);
}

const void* HostExtension(const clap_host_t* host, const char* id) {
    return host != nullptr && host->get_extension != nullptr ? host->get_extension(host, id)
                                                             : nullptr;
}

// The host is queried here and not in CreatePlugin because CLAP forbids calling back into the host
// before init.
bool Init(const clap_plugin_t* plugin) {
    Instance* self = Self(plugin);
    self->hostLatency =
        static_cast<const clap_host_latency_t*>(HostExtension(self->host, CLAP_EXT_LATENCY));
    return true;
}

// The plugin pointer lies inside the Instance, so it dangles once this returns.
void Destroy(const clap_plugin_t* plugin) {
    Instance* self = Self(plugin);
    HostedFilter::Destroy(self->filter);
    delete self;
}

bool Activate(const clap_plugin_t* plugin, double rate, uint32_t, uint32_t) {
    Instance* self = Self(plugin);
    // The filter is activated first because the latency read below belongs to the new rate. On
    // failure the reported latency and the restart flag keep their values.
    if (!self->filter->Activate(rate)) return false;
    const int32_t latency = self->filter->Latency();
    // With 24 reported earlier and 1600 now, the host is told; with -1 or an equal value it is
    // not.
    if (self->hostLatency != nullptr && self->reportedLatency >= 0 &&
        latency != self->reportedLatency)
        self->hostLatency->changed(self->host);
    self->reportedLatency = latency;
    self->restartRequested = false;
    return true;
}

void Deactivate(const clap_plugin_t* plugin) {
    Self(plugin)->filter->Deactivate();
}

bool StartProcessing(const clap_plugin_t*) {
    return true;
}

void StopProcessing(const clap_plugin_t*) {}

void Reset(const clap_plugin_t* plugin) {
    Self(plugin)->filter->Reset();
}

// A parameter value event, applied to `filter`; other events are not ours.
void ApplyEvent(HostedFilter* filter, const clap_event_header_t* e) {
    // Event type numbers have a meaning only within their space, so the space is compared as well
    // as the type.
    if (e->space_id != CLAP_CORE_EVENT_SPACE_ID || e->type != CLAP_EVENT_PARAM_VALUE) return;
    // The cast holds because the header is the first member of a CLAP parameter value event.
    const auto* v = reinterpret_cast<const clap_event_param_value_t*>(e);
    filter->SetValue(v->param_id, v->value);
}

clap_process_status Process(const clap_plugin_t* plugin, const clap_process_t* process) {
    Instance* self = Self(plugin);
    HostedFilter* f = self->filter;
    const auto C = static_cast<uint32_t>(f->Channels());
    // Only the first port each way is used. A null data32 means the host supplied no 32-bit
    // buffers. A block refused here has none of its events applied.
    if (process->audio_inputs_count < 1 || process->audio_outputs_count < 1 ||
        process->audio_inputs[0].channel_count < C || process->audio_outputs[0].channel_count < C ||
        process->audio_inputs[0].data32 == nullptr || process->audio_outputs[0].data32 == nullptr)
        return CLAP_PROCESS_ERROR;
    // Two entries are enough, as CreatePlugin builds filters of one or two channels.
    const float* in[2] = {};
    float* out[2] = {};
    const uint32_t frames = process->frames_count;
    const clap_input_events_t* events = process->in_events;
    const uint32_t count = events != nullptr ? events->size(events) : 0;
    uint32_t next = 0;
    // Take 64 frames and events at 0, 20, 20 and 64. The first pass applies event 0 and filters
    // frames 0 to 19; the second applies both events at 20 and filters 20 to 63; the third applies
    // the last event and stops. Testing next as well as done is what lets events be applied in a
    // block of zero frames or at its end.
    for (uint32_t done = 0; done < frames || next < count;) {
        // Every event due by this frame, then the frames up to the next one.
        while (next < count) {
            const clap_event_header_t* e = events->get(events, next);
            // An event whose time has already passed is applied at the current frame. Once all
            // frames are done, the remaining events are applied whatever their time.
            if (e->time > done && done < frames) break;
            ApplyEvent(f, e);
            ++next;
        }
        if (done == frames) break;
        uint32_t end = frames;
        // The inner loop stopped at an event later than done, so the piece has at least one frame;
        // the minimum keeps an event beyond the block from stretching it past the buffers.
        if (next < count) end = std::min(frames, events->get(events, next)->time);
        for (uint32_t c = 0; c < C; ++c) {
            in[c] = process->audio_inputs[0].data32[c] + done;
            out[c] = process->audio_outputs[0].data32[c] + done;
        }
        f->Process(in, out, end - done);
        done = end;
    }
    if (self->hostLatency != nullptr && !self->restartRequested &&
        f->Latency() != self->reportedLatency) {
        // The latencies can go on differing for many blocks until the host reactivates, and
        // without the flag each block would ask again. A latency that returns to the reported
        // value does not withdraw the request.
        self->restartRequested = true;
        self->host->request_restart(self->host);
    }
    // The host is asked to keep calling even when the input falls silent, so the filter's tail can
    // sound.
    return CLAP_PROCESS_CONTINUE;
}

// Parameters.
uint32_t ParamCount(const clap_plugin_t*) {
    return HostedFilter::ParameterCount;
}

// Text too long for the buffer is cut and still terminated. The fixed format keeps a percent sign
// in the text from being read as a conversion.
void CopyText(char* out, std::size_t size, const char* text) {
    std::snprintf(out, size, "%s", text);
}

// The index is a position in the table, whereas the other parameter calls take the id reported
// here.
bool ParamInfo(const clap_plugin_t*, uint32_t index, clap_param_info_t* info) {
    if (index >= HostedFilter::ParameterCount) return false;
    const HostParameter& p = HostedFilter::Parameter(index);
    // Clearing also leaves the cookie null; ApplyEvent finds parameters by id alone.
    std::memset(info, 0, sizeof *info);
    info->id = p.id;
    info->flags = CLAP_PARAM_IS_AUTOMATABLE;
    if (p.stepped) info->flags |= CLAP_PARAM_IS_STEPPED;
    if (p.bypass) info->flags |= CLAP_PARAM_IS_BYPASS;
    CopyText(info->name, sizeof info->name, p.name);
    CopyText(info->module, sizeof info->module, "");
    info->min_value = p.minimum;
    info->max_value = p.maximum;
    info->default_value = p.defaultValue;
    return true;
}

bool ParamValue(const clap_plugin_t* plugin, clap_id id, double* value) {
    if (HostedFilter::ParameterById(id) == nullptr) return false;
    *value = Self(plugin)->filter->Value(id);
    return true;
}

// A label for the code comes first, then on or off for a stepped parameter without one, then the
// number itself.
bool ValueToText(const clap_plugin_t*, clap_id id, double value, char* out, uint32_t size) {
    const HostParameter* p = HostedFilter::ParameterById(id);
    if (p == nullptr || size == 0) return false;
    // Adding a half before truncation rounds non-negative values to the nearest code: 1.6 becomes
    // 2 and 1.4 becomes 1.
    const auto code = static_cast<int32_t>(value + 0.5);
    if (const char* label = CodeLabel(p->port->labels, code)) {
        CopyText(out, size, label);
    } else if (p->stepped) {
        CopyText(out, size, code != 0 ? "on" : "off");
    } else {
        std::snprintf(out, size, p->port->unit == Unit::Hz ? "%.1f Hz" : "%.4g", value);
    }
    return true;
}

bool TextToValue(const clap_plugin_t*, clap_id id, const char* text, double* value) {
    const HostParameter* p = HostedFilter::ParameterById(id);
    if (p == nullptr || text == nullptr) return false;
    // Labels are tried over the whole range before any number is parsed, and must match exactly,
    // case included.
    for (auto code = static_cast<int32_t>(p->minimum); code <= static_cast<int32_t>(p->maximum);
         ++code) {
        const char* label = CodeLabel(p->port->labels, code);
        if (label != nullptr && std::strcmp(label, text) == 0) {
            *value = code;
            return true;
        }
    }
    char* end = nullptr;
    // Parsing stops after the leading number, so "3000.0 Hz", as ValueToText writes it, reads back
    // as 3000. If end has not moved there was no number, and the value is left untouched.
    const double v = std::strtod(text, &end);
    if (end == text) return false;
    *value = v;
    return true;
}

void Flush(const clap_plugin_t* plugin, const clap_input_events_t* in,
           const clap_output_events_t*) {
    HostedFilter* f = Self(plugin)->filter;
    const uint32_t n = in != nullptr ? in->size(in) : 0;
    // Events are applied in list order and their times are ignored, as there is no block to place
    // them in.
    for (uint32_t k = 0; k < n; ++k) ApplyEvent(f, in->get(in, k));
}

const clap_plugin_params_t Params = {ParamCount,  ParamInfo,   ParamValue,
                                     ValueToText, TextToValue, Flush};

// Latency.
uint32_t GetLatency(const clap_plugin_t* plugin) {
    Instance* self = Self(plugin);
    // Reading the latency also counts as telling the host, so Process compares later values with
    // this one and does not ask for a restart over a change the host has already read.
    self->reportedLatency = self->filter->Latency();
    return static_cast<uint32_t>(self->reportedLatency);
}

const clap_plugin_latency_t Latency = {GetLatency};

// State.
bool SaveState(const clap_plugin_t* plugin, const clap_ostream_t* stream) {
    char text[HostedFilter::StateCapacity];
    const std::size_t n = Self(plugin)->filter->SaveState(text, sizeof text);
    // A stream may take fewer bytes than offered: of 300 bytes it may accept 200, and the next
    // pass offers the last 100. A write of zero counts as failure, since repeating it might never
    // end.
    for (std::size_t done = 0; done < n;) {
        const int64_t w = stream->write(stream, text + done, n - done);
        if (w <= 0) return false;
        done += static_cast<std::size_t>(w);
    }
    // An empty text skips the loop and is reported as a failure.
    return n > 0;
}

bool LoadState(const clap_plugin_t* plugin, const clap_istream_t* stream) {
    char text[HostedFilter::StateCapacity];
    std::size_t n = 0;
    for (;;) {
        // Only a read of zero marks the end, so a buffer filled to the last byte is refused: the
        // state must be at least one byte shorter than StateCapacity.
        if (n == sizeof text) return false;
        const int64_t r = stream->read(stream, text + n, sizeof text - n);
        if (r < 0) return false;
        if (r == 0) break;
        n += static_cast<std::size_t>(r);
    }
    // The filter sees the state only after the stream was read to its end, so a failed read leaves
    // it unchanged. The text carries no terminator, hence the length.
    return Self(plugin)->filter->LoadState(text, n);
}

const clap_plugin_state_t State = {SaveState, LoadState};

// Audio ports: one main input and one main output, processed in place or not.
uint32_t AudioPortCount(const clap_plugin_t*, bool) {
    return 1;
}

bool AudioPortInfo(const clap_plugin_t* plugin, uint32_t index, bool input,
                   clap_audio_port_info_t* info) {
    if (index != 0) return false;
    const bool mono = Self(plugin)->filter->Channels() == 1;
    std::memset(info, 0, sizeof *info);
    info->id = 0;
    CopyText(info->name, sizeof info->name, input ? "Input" : "Output");
    info->flags = CLAP_AUDIO_PORT_IS_MAIN;
    info->channel_count = mono ? 1 : 2;
    info->port_type = mono ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
    // Names the port of the opposite direction that may share its buffer; both ports have id 0.
    info->in_place_pair = 0;
    return true;
}

const clap_plugin_audio_ports_t AudioPorts = {AudioPortCount, AudioPortInfo};

// Render mode.
bool HardRealtime(const clap_plugin_t*) {
    return false;
}

bool SetRender(const clap_plugin_t* plugin, int32_t mode) {
    // An unknown mode is refused before the filter's setting is touched.
    if (mode != QuenzelClapRenderRealtime && mode != QuenzelClapRenderOffline) return false;
    Self(plugin)->filter->SetOffline(mode == QuenzelClapRenderOffline);
    return true;
}

const QuenzelClapPluginRender Render = {HardRealtime, SetRender};

// The tables are constants shared by all instances, so the pointers do not depend on the plugin's
// lifetime.
const void* Extension(const clap_plugin_t*, const char* id) {
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &Params;
    if (std::strcmp(id, CLAP_EXT_LATENCY) == 0) return &Latency;
    if (std::strcmp(id, CLAP_EXT_STATE) == 0) return &State;
    if (std::strcmp(id, CLAP_EXT_AUDIO_PORTS) == 0) return &AudioPorts;
    if (std::strcmp(id, QuenzelClapExtRender) == 0) return &Render;
    return nullptr;
}

void OnMainThread(const clap_plugin_t*) {}

const char* const MonoFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_FILTER,
                                    CLAP_PLUGIN_FEATURE_MONO, nullptr};
const char* const StereoFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_FILTER,
                                      CLAP_PLUGIN_FEATURE_STEREO, nullptr};

// The order matters: CreatePlugin takes the channel count from the index, mono first.
const clap_plugin_descriptor_t Descriptors[] = {
    {CLAP_VERSION_INIT, "quenzel.fir.mono", "Quenzel FIR filter (mono)", "Quenzel", "", "", "",
     QUENZEL_PLUGIN_VERSION, "A windowed-sinc FIR lowpass, highpass, bandpass or bandstop filter.",
     const_cast<const char**>(MonoFeatures)},
    {CLAP_VERSION_INIT, "quenzel.fir.stereo", "Quenzel FIR filter (stereo)", "Quenzel", "", "", "",
     QUENZEL_PLUGIN_VERSION,
     "A windowed-sinc FIR lowpass, highpass, bandpass or bandstop filter over two channels.",
     const_cast<const char**>(StereoFeatures)},
};
constexpr uint32_t DescriptorCount = sizeof Descriptors / sizeof Descriptors[0];

uint32_t PluginCount(const clap_plugin_factory_t*) {
    return DescriptorCount;
}

const clap_plugin_descriptor_t* PluginDescriptor(const clap_plugin_factory_t*, uint32_t index) {
    return index < DescriptorCount ? &Descriptors[index] : nullptr;
}

const clap_plugin_t* CreatePlugin(const clap_plugin_factory_t*, const clap_host_t* host,
                                  const char* id) {
    if (host == nullptr || id == nullptr || !clap_version_is_compatible(host->clap_version))
        return nullptr;
    for (uint32_t k = 0; k < DescriptorCount; ++k) {
        if (std::strcmp(id, Descriptors[k].id) != 0) continue;
        // Allocation must not throw, because an exception may not cross the C interface; the host
        // gets null instead.
        auto* self = new (std::nothrow) Instance{};
        if (self == nullptr) return nullptr;
        self->host = host;
        self->filter = HostedFilter::Create(k == 0 ? 1 : 2);
        if (self->filter == nullptr) {
            // The host never receives this instance and so cannot call Destroy on it; it is freed
            // here.
            delete self;
            return nullptr;
        }
        // The callbacks are matched by position to clap_plugin_t, so their order must follow that
        // struct.
        self->plugin =
            clap_plugin_t{&Descriptors[k], self,           Init,  Destroy, Activate,  Deactivate,
                          StartProcessing, StopProcessing, Reset, Process, Extension, OnMainThread};
        return &self->plugin;
    }
    return nullptr;
}

const clap_plugin_factory_t Factory = {PluginCount, PluginDescriptor, CreatePlugin};

bool EntryInit(const char*) {
    return true;
}

void EntryDeinit() {}

const void* GetFactory(const char* id) {
    return std::strcmp(id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &Factory : nullptr;
}

}  // namespace
}  // namespace quenzel::plugin

// Hosts look this symbol up by name, hence the C linkage and the export. From here they reach
// GetFactory, then the factory, then CreatePlugin.
extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry = {
    CLAP_VERSION_INIT, quenzel::plugin::EntryInit, quenzel::plugin::EntryDeinit,
    quenzel::plugin::GetFactory};
