// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// The LV2 plugins urn:quenzel:lv2:mono and urn:quenzel:lv2:stereo: one
// LiveFilter each, with one interleaved channel or two.
//
// A changed control set is designed off the audio thread: through the
// host's worker (work:schedule) where the host offers one, else on a thread
// the instance owns, which a change asked for at frame F comes in from
// F + 50 ms on, whatever the host's speed. run only hands the request over
// and takes the finished design in, crossfading to it; it never designs or
// allocates (without a worker it waits for a design that is not ready at
// its frame).
#include <lv2/core/lv2.h>
#include <lv2/worker/worker.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "common/filter_controls.h"
#include "common/live_filter.h"
#include "common/port_table.h"

namespace quenzel::plugin {
namespace {

// Ports: the audio inputs, the audio outputs, then the port table's
// controls in its order, for 1 or 2 channels.
struct PortLayout {
    uint32_t channels;
    uint32_t firstControl() const { return 2 * channels; }
};

// The message from run to the worker.
struct DesignRequest {
    FilterControls controls;
    int64_t frame;  // the stream frame it was asked for at
};

struct Instance {
    PortLayout layout;
    LiveFilter* filter = nullptr;
    const LV2_Worker_Schedule* worker = nullptr;
    const float* in[2] = {nullptr, nullptr};
    float* out[2] = {nullptr, nullptr};
    const float* control[ControlCount] = {};  // in FilterControls' order
    float* latency = nullptr;
    float* valid = nullptr;
    FilterControls requested = DefaultControls;  // the set last sent to be designed
    // Activated with a control port not yet connected, and not run since:
    // the first run brings the controls in.
    bool controlsAfterActivation = false;
};

void ReportState(const Instance& self) {
    if (self.latency != nullptr) *self.latency = static_cast<float>(self.filter->Latency());
    if (self.valid != nullptr) *self.valid = self.filter->Valid() ? 1.0f : 0.0f;
}

LV2_Handle Instantiate(uint32_t channels, double rate, const LV2_Feature* const* features) {
    auto* self = new (std::nothrow) Instance;
    if (self == nullptr) return nullptr;
    self->layout = PortLayout{channels};
    for (const LV2_Feature* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp((*f)->URI, LV2_WORKER__schedule) == 0)
            self->worker = static_cast<const LV2_Worker_Schedule*>((*f)->data);
    self->filter = LiveFilter::Create(
        static_cast<int32_t>(channels), static_cast<float>(rate),
        self->worker != nullptr ? LiveFilter::Designer::Host : LiveFilter::Designer::Own,
        DefaultControls);
    if (self->filter == nullptr) {
        delete self;
        return nullptr;
    }
    return self;
}

LV2_Handle InstantiateMono(const LV2_Descriptor*, double rate, const char*,
                           const LV2_Feature* const* features) {
    return Instantiate(1, rate, features);
}

LV2_Handle InstantiateStereo(const LV2_Descriptor*, double rate, const char*,
                             const LV2_Feature* const* features) {
    return Instantiate(2, rate, features);
}

void ConnectPort(LV2_Handle handle, uint32_t port, void* data) {
    auto* self = static_cast<Instance*>(handle);
    const PortLayout& l = self->layout;
    auto* buffer = static_cast<float*>(data);
    if (port < l.channels) {
        self->in[port] = buffer;
    } else if (port < l.firstControl()) {
        self->out[port - l.channels] = buffer;
    } else if (port - l.firstControl() < ControlPortCount) {
        const ControlPort& p = ControlPorts[port - l.firstControl()];
        if (p.slot >= 0)
            self->control[p.slot] = buffer;
        else if (p.role == Role::Latency)
            self->latency = buffer;
        else if (p.role == Role::Valid)
            self->valid = buffer;
    }
}

// Not real-time: the set the controls hold now is designed here, so that
// the first block is filtered with it and the latency is right from the start.
void Activate(LV2_Handle handle) {
    auto* self = static_cast<Instance*>(handle);
    self->controlsAfterActivation = false;
    for (const float* port : self->control) self->controlsAfterActivation |= port == nullptr;
    // A design still with the worker comes in later, as a change to the
    // same set.
    self->requested = ReadControls(self->control);
    self->filter->Restart(self->requested);
}

// Follows the gain at once, and asks for a design when the controls have
// changed since the last request and no design is under way.
void FollowControls(Instance& self) {
    const FilterControls now = ReadControls(self.control);
    self.filter->FollowGain(now.gain);
    if (now.SameAs(self.requested)) return;
    if (self.worker != nullptr) {
        if (!self.filter->BeginDesign()) return;
        const DesignRequest request{now, self.filter->Frame()};
        if (self.worker->schedule_work(self.worker->handle, sizeof request, &request) !=
            LV2_WORKER_SUCCESS) {
            self.filter->CancelDesign();
            return;  // the queue is full: ask again next block
        }
        self.requested = now;
        return;
    }
    if (self.filter->RequestDesign(now)) self.requested = now;
}

void Run(LV2_Handle handle, uint32_t frames) {
    auto* self = static_cast<Instance*>(handle);
    const LiveFilter::RunScope scope(self->filter);  // an inline worker runs within
    if (self->controlsAfterActivation) {
        // A host that connects the controls only after activating (lv2file
        // does) gets them from the first frame: designed here, once, before
        // any output. Live hosts connect every port first.
        self->controlsAfterActivation = false;
        const FilterControls now = ReadControls(self->control);
        if (!now.SameAs(self->requested)) {
            self->requested = now;
            self->filter->Restart(now);
        }
    }
    FollowControls(*self);
    self->filter->Process(self->in, self->out, frames);
    ReportState(*self);
}

void Cleanup(LV2_Handle handle) {
    auto* self = static_cast<Instance*>(handle);
    LiveFilter::Destroy(self->filter);
    delete self;
}

// The worker thread: the design, handed to the audio thread.
LV2_Worker_Status Work(LV2_Handle handle, LV2_Worker_Respond_Function respond,
                       LV2_Worker_Respond_Handle respondHandle, uint32_t size, const void* data) {
    auto* self = static_cast<Instance*>(handle);
    if (size != sizeof(DesignRequest)) return LV2_WORKER_ERR_UNKNOWN;
    DesignRequest request;
    std::memcpy(&request, data, sizeof request);
    self->filter->DesignForAudioThread(request.controls, request.frame);
    const uint32_t done = 1;
    return respond(respondHandle, sizeof done, &done);
}

// The audio thread: the design has been handed over already.
LV2_Worker_Status WorkResponse(LV2_Handle, uint32_t, const void*) {
    return LV2_WORKER_SUCCESS;
}

const LV2_Worker_Interface WorkerInterface = {Work, WorkResponse, nullptr};

const void* ExtensionData(const char* uri) {
    return std::strcmp(uri, LV2_WORKER__interface) == 0 ? &WorkerInterface : nullptr;
}

const LV2_Descriptor Descriptors[] = {
    {"urn:quenzel:lv2:mono", InstantiateMono, ConnectPort, Activate, Run, nullptr, Cleanup,
     ExtensionData},
    {"urn:quenzel:lv2:stereo", InstantiateStereo, ConnectPort, Activate, Run, nullptr, Cleanup,
     ExtensionData},
};

}  // namespace
}  // namespace quenzel::plugin

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    using quenzel::plugin::Descriptors;
    return index < sizeof Descriptors / sizeof Descriptors[0] ? &Descriptors[index] : nullptr;
}
