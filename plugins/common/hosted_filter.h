// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
// One plugin instance as the parameter-based formats (CLAP, VST3) host it:
//   - parameters by id, the port table's inputs (the id is the control's
//     FilterControls index), in plain values; `enabled` is shown as the
//     host's bypass (1 bypassed), which keeps the latency;
//   - a value set between blocks or at a frame of one (the format splits
//     the block there) is taken in at the start of the next Process;
//   - in real time a changed set is designed on a thread of the instance's
//     own, and comes in a few milliseconds later; offline (the host renders
//     faster than real time) it is designed in Process itself, so that a
//     change at frame F takes effect at frame F in every run;
//   - the state is the controls as text, by symbol.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "common/filter_controls.h"
#include "common/live_filter.h"
#include "common/port_table.h"

namespace quenzel::plugin {

// A parameter as CLAP and VST3 hosts list it.
struct HostParameter {
    uint32_t id;  // the control's FilterControls index
    const ControlPort* port;
    const char* name;
    double minimum, maximum, defaultValue;
    bool stepped;  // integer codes, toggles
    bool bypass;   // the host's bypass: 1 - enabled
};

class HostedFilter {
public:
    static constexpr uint32_t ParameterCount = ControlCount;
    static const HostParameter& Parameter(uint32_t index) noexcept;   // index < ParameterCount
    static const HostParameter* ParameterById(uint32_t id) noexcept;  // nullptr: no such id

    // Inactive, at the defaults; nullptr when memory or a thread is refused.
    static HostedFilter* Create(int32_t channels) noexcept;
    static void Destroy(HostedFilter* filter) noexcept;

    // Main thread, not processing: a new stream at `sampleRate` with the
    // current values in force from its first frame. Allocates and designs.
    bool Activate(double sampleRate) noexcept;
    void Deactivate() noexcept;
    // Active, not processing: the stream starts again, with the current
    // values in force at once.
    void Reset() noexcept;
    bool Active() const noexcept { return live_ != nullptr; }

    // Any one thread at a time (the audio thread while processing): a value
    // clamped to the parameter's range; false for an unknown id.
    bool SetValue(uint32_t id, double value) noexcept;
    double Value(uint32_t id) const noexcept;
    // Offline: designs happen in Process, at the frame of the change.
    void SetOffline(bool offline) noexcept { offline_.store(offline, std::memory_order_relaxed); }
    bool Offline() const noexcept { return offline_.load(std::memory_order_relaxed); }

    // Audio thread, active: `frames` frames, one buffer per channel.
    void Process(const float* const* inputs, float* const* outputs, std::size_t frames) noexcept;
    // Frames the output trails the input now; 0 while inactive.
    int32_t Latency() const noexcept { return live_ != nullptr ? live_->Latency() : 0; }
    bool Valid() const noexcept { return live_ == nullptr || live_->Valid(); }
    int32_t Channels() const noexcept { return channels_; }

    // The values as text ("quenzel-controls 1", then a "symbol bits" line
    // for each, the float's bits in hex):
    // the bytes written, or 0 when `size` is too small.
    std::size_t SaveState(char* out, std::size_t size) const noexcept;
    // Main thread: the values of a saved state; false (and nothing changed)
    // for text that is not one. Symbols it lacks keep their defaults.
    bool LoadState(const char* text, std::size_t size) noexcept;
    static constexpr std::size_t StateCapacity = 1024;

private:
    explicit HostedFilter(int32_t channels) noexcept;
    ~HostedFilter();
    FilterControls Controls() const noexcept;
    void DesignLoop() noexcept;

    int32_t channels_;
    std::atomic<float> values_[ControlCount];
    std::atomic<bool> offline_{false};
    LiveFilter* live_ = nullptr;
    double rate_ = 0.0;
    FilterControls requested_ = DefaultControls;  // audio thread: the set last sent to be designed

    // The design thread's mailbox.
    enum : int { Idle, Requested, Busy };
    std::atomic<int> mailbox_{Idle};
    FilterControls request_ = DefaultControls;
    int64_t requestFrame_ = 0;  // the stream frame it was asked for at
    std::atomic<bool> stop_{false};
    pthread_t thread_{};
    bool ownThread_ = false;
};

}  // namespace quenzel::plugin
