// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 the Quenzel developers
#include "common/hosted_filter.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

namespace quenzel::plugin {
namespace {

// Holds the control values as atomics, hands changed sets to a LiveFilter and turns the values to
// and from text. SetValue and LoadState only store values; Process compares them with requested_,
// the last set sent for design, and either designs on the spot (offline) or posts the set in a
// one-slot mailbox that DesignLoop empties on its own thread. That thread may use live_ until the
// mailbox is Idle again, so Activate, Deactivate and Reset wait for Idle before they replace or
// restart it.
constexpr char StateHeader[] = "quenzel-controls 1\n";

// How often the design thread looks for a request.
constexpr auto PollInterval = std::chrono::milliseconds(1);

// Built at compile time from the input ports in port-table order, so a list index and an id (the
// port's slot) need not agree. More inputs than ControlCount would not compile, as a constant
// expression may not write past the array.
struct ParameterList {
    HostParameter list[ControlCount] = {};
    constexpr ParameterList() {
        uint32_t n = 0;
        for (const ControlPort& p : ControlPorts) {
            if (p.direction != PortDirection::Input) continue;
            const bool bypass = p.role == Role::Enabled;
            // Bypass is `enabled` turned round: a default of 1 is listed as 1 - 1 = 0. The range
            // is copied as it is, which fits only a control that runs from 0 to 1.
            list[n++] =
                HostParameter{static_cast<uint32_t>(p.slot),
                              &p,
                              bypass ? "Bypass" : p.name,
                              p.minimum,
                              p.maximum,
                              bypass ? 1.0 - double{p.defaultValue} : double{p.defaultValue},
                              p.integer || p.toggled,
                              bypass};
        }
    }
};
constexpr ParameterList Parameters;

}  // namespace

const HostParameter& HostedFilter::Parameter(uint32_t index) noexcept {
    return Parameters.list[index];
}

const HostParameter* HostedFilter::ParameterById(uint32_t id) noexcept {
    for (const HostParameter& p : Parameters.list)
        if (p.id == id) return &p;
    return nullptr;
}

HostedFilter::HostedFilter(int32_t channels) noexcept : channels_(channels) {
    for (const HostParameter& p : Parameters.list)
        values_[p.id].store(p.port->defaultValue, std::memory_order_relaxed);
}

// Deactivate comes before the stop flag because it waits for Idle, which a pending request reaches
// only while the design thread still runs. The join then keeps the members alive until the loop
// has ended.
HostedFilter::~HostedFilter() {
    Deactivate();
    stop_.store(true, std::memory_order_relaxed);
    if (ownThread_) pthread_join(thread_, nullptr);
}

HostedFilter* HostedFilter::Create(int32_t channels) noexcept {
    auto* filter = new (std::nothrow) HostedFilter(channels);
    if (filter == nullptr) return nullptr;
    const auto loop = [](void* self) -> void* {
        static_cast<HostedFilter*>(self)->DesignLoop();
        return nullptr;
    };
    if (pthread_create(&filter->thread_, nullptr, loop, filter) != 0) {
        delete filter;
        return nullptr;
    }
    filter->ownThread_ = true;
    return filter;
}

void HostedFilter::Destroy(HostedFilter* filter) noexcept {
    delete filter;
}

FilterControls HostedFilter::Controls() const noexcept {
    float v[ControlCount];
    for (uint32_t k = 0; k < ControlCount; ++k) v[k] = values_[k].load(std::memory_order_relaxed);
    FilterControls c;
    std::memcpy(&c, v, sizeof c);
    return c;
}

bool HostedFilter::Activate(double sampleRate) noexcept {
    Deactivate();
    // Recorded here so that the first Process finds no difference and asks for no second design of
    // the same set.
    requested_ = Controls();
    // A refused set still makes an instance (the load-time set, reported
    // invalid at once), so that a session with such a set loads.
    live_ = LiveFilter::Create(channels_, static_cast<float>(sampleRate),
                               LiveFilter::Designer::Host, requested_);
    if (live_ == nullptr) {
        live_ = LiveFilter::Create(channels_, static_cast<float>(sampleRate),
                                   LiveFilter::Designer::Host, DefaultControls);
        if (live_ == nullptr) return false;
        live_->Restart(requested_);
    }
    rate_ = sampleRate;
    return true;
}

// A Requested or Busy mailbox means the design thread will use or is using live_, so freeing it
// sooner would leave that thread a dangling pointer.
void HostedFilter::Deactivate() noexcept {
    while (mailbox_.load(std::memory_order_acquire) != Idle)
        std::this_thread::sleep_for(PollInterval);
    LiveFilter::Destroy(live_);
    live_ = nullptr;
}

void HostedFilter::Reset() noexcept {
    if (live_ == nullptr) return;
    while (mailbox_.load(std::memory_order_acquire) != Idle)
        std::this_thread::sleep_for(PollInterval);
    requested_ = Controls();
    live_->Restart(requested_);
}

bool HostedFilter::SetValue(uint32_t id, double value) noexcept {
    const HostParameter* p = ParameterById(id);
    // Only NaN differs from itself; without this test fmax would quietly turn it into the minimum.
    if (p == nullptr || !(value == value)) return false;
    value = std::fmin(std::fmax(value, p->minimum), p->maximum);
    if (p->stepped) value = std::nearbyint(value);
    // Stored as `enabled`: a bypass of 1 becomes 0, and Value turns it back.
    if (p->bypass) value = 1.0 - value;
    values_[id].store(static_cast<float>(value), std::memory_order_relaxed);
    return true;
}

double HostedFilter::Value(uint32_t id) const noexcept {
    const HostParameter* p = ParameterById(id);
    if (p == nullptr) return 0.0;
    const double v = values_[id].load(std::memory_order_relaxed);
    return p->bypass ? 1.0 - v : v;
}

void HostedFilter::Process(const float* const* inputs, float* const* outputs,
                           std::size_t frames) noexcept {
    // A design asked for within Process (offline) hands over at once.
    const LiveFilter::RunScope scope(live_);
    const FilterControls now = Controls();
    live_->FollowGain(now.gain);
    if (!now.SameAs(requested_)) {
        if (Offline()) {
            // The design of the last real-time request, if any, is in first.
            while (mailbox_.load(std::memory_order_acquire) != Idle)
                std::this_thread::sleep_for(PollInterval);
            if (live_->BeginDesign()) {
                live_->DesignForAudioThread(now, live_->Frame());
                requested_ = now;
            }
        } else if (mailbox_.load(std::memory_order_acquire) == Idle && live_->BeginDesign()) {
            // Both fields are filled before the release store, so the design thread's acquire load
            // of Requested sees them whole. When the mailbox is taken or BeginDesign declines,
            // requested_ stays as it was and the next Process tries again with the values of that
            // moment.
            request_ = now;
            requestFrame_ = live_->Frame();
            mailbox_.store(Requested, std::memory_order_release);
            requested_ = now;
        }
    }
    live_->Process(inputs, outputs, frames);
}

void HostedFilter::DesignLoop() noexcept {
    while (!stop_.load(std::memory_order_relaxed)) {
        if (mailbox_.load(std::memory_order_acquire) == Requested) {
            // Process posts only into an Idle mailbox, so request_ and requestFrame_ stay
            // unchanged until the release store below.
            mailbox_.store(Busy, std::memory_order_relaxed);
            live_->DesignForAudioThread(request_, requestFrame_);
            mailbox_.store(Idle, std::memory_order_release);
        }
        std::this_thread::sleep_for(PollInterval);
    }
}

std::size_t HostedFilter::SaveState(char* out, std::size_t size) const noexcept {
    std::size_t n = std::strlen(StateHeader);
    if (n >= size) return 0;
    std::memcpy(out, StateHeader, n);
    for (const HostParameter& p : Parameters.list) {
        // The value's bits in hex: exact, and the same text in every
        // locale (a host's LC_NUMERIC may want a decimal comma).
        const float value = values_[p.id].load(std::memory_order_relaxed);
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        const int w = std::snprintf(out + n, size - n, "%s %08lx\n", p.port->symbol,
                                    static_cast<unsigned long>(bits));
        // snprintf returns the length it wanted, so a result equal to the space left already means
        // a cut line: the terminator took the last byte.
        if (w < 0 || static_cast<std::size_t>(w) >= size - n) return 0;
        n += static_cast<std::size_t>(w);
    }
    return n;
}

bool HostedFilter::LoadState(const char* text, std::size_t size) noexcept {
    const std::size_t header = std::strlen(StateHeader);
    if (size < header || std::memcmp(text, StateHeader, header) != 0 || size >= StateCapacity)
        return false;
    char copy[StateCapacity];
    std::memcpy(copy, text, size);
    copy[size] = '\0';
    float v[ControlCount];
    // Parsed into a local array first, so that a bad line further on leaves values_ untouched.
    for (const HostParameter& p : Parameters.list) v[p.id] = p.port->defaultValue;
    for (char* line = copy + header; *line != '\0';) {
        char* end = std::strchr(line, '\n');
        if (end == nullptr) return false;
        *end = '\0';
        char* space = std::strchr(line, ' ');
        if (space == nullptr) return false;
        *space = '\0';
        char* rest = nullptr;
        const unsigned long bits = std::strtoul(space + 1, &rest, 16);
        // Exactly eight characters must follow the space, as SaveState writes them: 1.0 is
        // 3f800000 and passes, a shorter 3f80 does not.
        if (rest != space + 9 || *rest != '\0') return false;
        const auto word = static_cast<uint32_t>(bits);
        float value = 0.0f;
        std::memcpy(&value, &word, sizeof value);
        // An unknown symbol is skipped, and a repeated one keeps its last value.
        for (const HostParameter& p : Parameters.list)
            if (std::strcmp(p.port->symbol, line) == 0) v[p.id] = value;
        line = end + 1;
    }
    for (uint32_t k = 0; k < ControlCount; ++k) values_[k].store(v[k], std::memory_order_relaxed);
    return true;
}

}  // namespace quenzel::plugin
